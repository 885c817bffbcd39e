// The built library exports exactly the names of its export table, each
// declared in a public C header: no stray symbol (a mangled C++ name above
// all), none missing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Symbols the linker itself may define in any shared object.
const std::set<std::string> kLinkerSymbols = {"_init", "_fini", "_edata", "_end", "__bss_start"};

std::set<std::string> read_export_table() {
  std::ifstream in(LP_EXPORT_TABLE);
  EXPECT_TRUE(in) << "cannot read " << LP_EXPORT_TABLE;
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

struct DynamicSymbols {
  std::set<std::string> defined;  // global or weak, defined in the library
  std::string error;
};

// The library's defined dynamic symbols as nm reports them: "<value> <type> <name>".
DynamicSymbols read_dynamic_symbols(const std::string& library) {
  DynamicSymbols result;
  const std::string command = "nm -D --defined-only '" + library + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    result.error = "cannot run: " + command;
    return result;
  }
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  const int rc = pclose(pipe.release());
  if (rc != 0) {
    result.error = command + " failed:\n" + output;
    return result;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string value, type, name;
    if (!(fields >> value >> type >> name)) continue;
    // Absolute symbols are version nodes; lower-case types are local, except
    // indirect functions (i) and unique globals (u).
    if (type == "A" ||
        (std::islower(static_cast<unsigned char>(type[0])) && type != "i" && type != "u"))
      continue;
    name = name.substr(0, name.find('@'));
    if (kLinkerSymbols.count(name) == 0) result.defined.insert(name);
  }
  return result;
}

std::string join(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "  " + n + "\n";
  return s;
}

TEST(ExportTable, LibraryExportsExactlyTheTable) {
  const std::set<std::string> table = read_export_table();
  const DynamicSymbols symbols = read_dynamic_symbols(LP_LIBRARY_PATH);
  ASSERT_TRUE(symbols.error.empty()) << symbols.error;
  // An empty symbol table would make every comparison below pass.
  ASSERT_FALSE(symbols.defined.empty()) << "no exported symbol found in " << LP_LIBRARY_PATH;
  ASSERT_FALSE(table.empty()) << "the export table " << LP_EXPORT_TABLE << " is empty";

  std::vector<std::string> stray, mangled, missing;
  for (const std::string& s : symbols.defined) {
    if (table.count(s) != 0) continue;
    (s.rfind("_Z", 0) == 0 ? mangled : stray).push_back(s);
  }
  for (const std::string& t : table)
    if (symbols.defined.count(t) == 0) missing.push_back(t);
  EXPECT_TRUE(mangled.empty()) << "C++ symbols leave the library:\n" << join(mangled);
  EXPECT_TRUE(stray.empty()) << "exported but not in the table:\n" << join(stray);
  EXPECT_TRUE(missing.empty()) << "in the table but not exported:\n" << join(missing);
}

TEST(ExportTable, EveryExportIsDeclaredInAPublicHeader) {
  const std::filesystem::path include_dir =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "include" / "localprops";
  ASSERT_TRUE(std::filesystem::is_directory(include_dir)) << include_dir;
  std::string headers;
  for (const auto& entry : std::filesystem::directory_iterator(include_dir)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    headers.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto is_identifier = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  // A declaration: the whole name followed by an opening parenthesis.
  const auto declared = [&](const std::string& name) {
    for (auto at = headers.find(name); at != std::string::npos; at = headers.find(name, at + 1)) {
      if (at > 0 && is_identifier(headers[at - 1])) continue;
      auto next = headers.find_first_not_of(" \t\n", at + name.size());
      if (next != std::string::npos && headers[next] == '(') return true;
    }
    return false;
  };
  std::vector<std::string> undeclared;
  for (const std::string& name : read_export_table())
    if (!declared(name)) undeclared.push_back(name);
  EXPECT_TRUE(undeclared.empty()) << "exports without a declaration in " << include_dir << ":\n"
                                  << join(undeclared);
}

}  // namespace
