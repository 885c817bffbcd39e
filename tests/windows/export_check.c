/*
 * The DLL as a Windows host sees it: loads it by name (with the host DLL it
 * imports), reads its export directory and compares the exported names with
 * the EXPORTS of the module-definition file made from the export lists:
 * nothing missing, nothing extra, every name found by GetProcAddress.
 *
 * Usage: test_dll_exports <file.def> <library.dll>
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define MAX_NAMES 1024
#define MAX_NAME 128

static int compare(const void* a, const void* b) { return strcmp((const char*)a, (const char*)b); }

/* The names after the EXPORTS line, one per line, sorted. */
static int read_def(const char* path, char (*names)[MAX_NAME]) {
  FILE* in = fopen(path, "r");
  if (in == NULL) {
    printf("export_check: cannot read %s\n", path);
    return -1;
  }
  char line[512];
  int count = 0, in_exports = 0;
  while (fgets(line, sizeof line, in) != NULL) {
    char name[MAX_NAME];
    if (sscanf(line, "%127s", name) != 1) continue;
    if (strcmp(name, "EXPORTS") == 0) {
      in_exports = 1;
    } else if (in_exports && count < MAX_NAMES) {
      strcpy(names[count++], name);
    }
  }
  fclose(in);
  qsort(names, (size_t)count, MAX_NAME, compare);
  return count;
}

/* The exported names of a loaded module, sorted. */
static int read_exports(HMODULE module, char (*names)[MAX_NAME]) {
  const unsigned char* base = (const unsigned char*)module;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY* dir = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir->VirtualAddress == 0) return 0;
  const IMAGE_EXPORT_DIRECTORY* exports =
      (const IMAGE_EXPORT_DIRECTORY*)(base + dir->VirtualAddress);
  const DWORD* name_rvas = (const DWORD*)(base + exports->AddressOfNames);
  int count = 0;
  for (DWORD i = 0; i < exports->NumberOfNames && count < MAX_NAMES; ++i) {
    const char* name = (const char*)(base + name_rvas[i]);
    strncpy(names[count], name, MAX_NAME - 1);
    names[count++][MAX_NAME - 1] = '\0';
  }
  qsort(names, (size_t)count, MAX_NAME, compare);
  return count;
}

static int contains(char (*names)[MAX_NAME], int count, const char* name) {
  return bsearch(name, names, (size_t)count, MAX_NAME, compare) != NULL;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    printf("usage: %s <file.def> <library.dll>\n", argv[0]);
    return 2;
  }
  static char table[MAX_NAMES][MAX_NAME];
  static char exported[MAX_NAMES][MAX_NAME];
  const int n_table = read_def(argv[1], table);
  if (n_table <= 0) {
    printf("export_check: no exports in %s\n", argv[1]);
    return 1;
  }
  HMODULE module = LoadLibraryA(argv[2]);
  if (module == NULL) {
    printf("export_check: cannot load %s (error %lu)\n", argv[2], GetLastError());
    return 1;
  }
  const int n_exported = read_exports(module, exported);
  int faults = 0;
  if (n_exported == 0) {
    printf("export_check: %s exports nothing\n", argv[2]);
    ++faults;
  }
  for (int i = 0; i < n_table; ++i) {
    if (!contains(exported, n_exported, table[i])) {
      printf("export_check: in the table but not exported: %s\n", table[i]);
      ++faults;
    } else if (GetProcAddress(module, table[i]) == NULL) {
      printf("export_check: GetProcAddress does not find %s\n", table[i]);
      ++faults;
    }
  }
  for (int i = 0; i < n_exported; ++i) {
    if (!contains(table, n_table, exported[i])) {
      printf("export_check: exported but not in the table: %s\n", exported[i]);
      ++faults;
    }
  }
  if (!FreeLibrary(module)) {
    printf("export_check: FreeLibrary failed\n");
    ++faults;
  }
  printf("export_check: %d names in the table, %d exported, %d faults\n", n_table, n_exported,
         faults);
  return faults == 0 ? 0 : 1;
}
