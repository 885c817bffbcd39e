// The built library exports exactly the names of its export table, each
// declared in a public C header: no stray symbol (a mangled C++ name above
// all), none missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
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

const std::filesystem::path kIncludeDir =
    std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "include" / "localprops";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The public C headers, comments removed (they may hold parentheses and commas).
std::string public_headers() {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(kIncludeDir))
    if (entry.path().extension() == ".h") text += read_file(entry.path());
  std::string code;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "/*") == 0) {
      const auto end = text.find("*/", at + 2);
      at = end == std::string::npos ? text.size() : end + 2;
    } else if (text.compare(at, 2, "//") == 0) {
      at = text.find('\n', at);
    } else {
      code += text[at++];
    }
  }
  return code;
}

bool is_identifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The number of parameters of the first declaration of `name` (the whole
// name followed by an opening parenthesis), or -1 when there is none.
int c_parameter_count(const std::string& headers, const std::string& name) {
  for (auto at = headers.find(name); at != std::string::npos; at = headers.find(name, at + 1)) {
    if (at > 0 && is_identifier(headers[at - 1])) continue;
    auto open = headers.find_first_not_of(" \t\n", at + name.size());
    if (open == std::string::npos || headers[open] != '(') continue;
    int depth = 0, commas = 0;
    std::string inside;
    for (auto i = open; i < headers.size(); ++i) {
      const char c = headers[i];
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
      if (c == ',' && depth == 1) ++commas;
      if (i > open && !std::isspace(static_cast<unsigned char>(c))) inside += c;
    }
    return inside.empty() || inside == "void" ? 0 : commas + 1;
  }
  return -1;
}

TEST(ExportTable, EveryExportIsDeclaredInAPublicHeader) {
  ASSERT_TRUE(std::filesystem::is_directory(kIncludeDir)) << kIncludeDir;
  const std::string headers = public_headers();
  std::vector<std::string> undeclared;
  for (const std::string& name : read_export_table())
    if (c_parameter_count(headers, name) < 0) undeclared.push_back(name);
  EXPECT_TRUE(undeclared.empty()) << "exports without a declaration in " << kIncludeDir << ":\n"
                                  << join(undeclared);
}

// The Fortran module has one bind(C) interface for every export and none for
// anything else, each with as many arguments as the C declaration (a
// character argument's length counted as the explicit argument it is there).
TEST(ExportTable, FortranModuleCoversEveryExport) {
  std::string module = read_file(kIncludeDir / "localprops.f90");
  ASSERT_FALSE(module.empty()) << "cannot read " << kIncludeDir / "localprops.f90";
  // One statement per line: join continuation lines.
  module = std::regex_replace(module, std::regex("&[ \t]*\n[ \t]*"), "");
  // An interface body: bound to an export by its name="...", or an abstract
  // interface (bind(C) alone) that procedure statements bind to exports.
  const std::regex body(
      R"((subroutine|function)\s+(\w+)\s*\(([^)]*)\)\s*bind\s*\(\s*C\s*(,\s*name\s*=\s*"(\w+)\"\s*)?\))",
      std::regex::icase);
  const std::regex procedure(
      R"(procedure\s*\(\s*(\w+)\s*\)\s*,\s*bind\s*\(\s*C\s*,\s*name\s*=\s*"(\w+)\"\s*\))",
      std::regex::icase);
  std::map<std::string, int> fortran;  // bound name -> argument count
  std::map<std::string, int> shapes;   // abstract interface -> argument count
  std::vector<std::string> duplicated;
  const auto bind = [&](const std::string& name, int count) {
    if (!fortran.emplace(name, count).second) duplicated.push_back(name);
  };
  for (std::sregex_iterator it(module.begin(), module.end(), body), end; it != end; ++it) {
    const std::string arguments = (*it)[3];
    const bool none = arguments.find_first_not_of(" \t") == std::string::npos;
    const int count =
        none ? 0 : static_cast<int>(std::count(arguments.begin(), arguments.end(), ',')) + 1;
    if ((*it)[5].matched) {
      bind((*it)[5], count);
    } else {
      std::string shape = (*it)[2];
      std::transform(shape.begin(), shape.end(), shape.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      shapes[shape] = count;
    }
  }
  for (std::sregex_iterator it(module.begin(), module.end(), procedure), end; it != end; ++it) {
    std::string shape = (*it)[1];
    std::transform(shape.begin(), shape.end(), shape.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = shapes.find(shape);
    bind((*it)[2], found == shapes.end() ? -1 : found->second);
  }
  ASSERT_FALSE(fortran.empty()) << "no bind(C) interface found in localprops.f90";

  const std::string headers = public_headers();
  const std::set<std::string> table = read_export_table();
  std::vector<std::string> missing, stray, mismatched;
  for (const std::string& name : table) {
    const auto it = fortran.find(name);
    if (it == fortran.end()) {
      missing.push_back(name);
    } else if (const int c = c_parameter_count(headers, name); c != it->second) {
      mismatched.push_back(name + ": C " + std::to_string(c) + ", Fortran " +
                           std::to_string(it->second));
    }
  }
  for (const auto& [name, count] : fortran)
    if (table.count(name) == 0) stray.push_back(name);
  EXPECT_TRUE(missing.empty()) << "exports without a Fortran interface:\n" << join(missing);
  EXPECT_TRUE(stray.empty()) << "Fortran interfaces to names the library does not export:\n"
                             << join(stray);
  EXPECT_TRUE(mismatched.empty()) << "argument counts differ:\n" << join(mismatched);
  EXPECT_TRUE(duplicated.empty()) << "more than one interface:\n" << join(duplicated);
}

}  // namespace
