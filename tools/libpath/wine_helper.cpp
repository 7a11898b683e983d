// Test helper for wine_test.sh, run under Wine. Texts on its command line are hexadecimal
// bytes ("-" is the empty text), so no quoting between the shell, Wine and Windows can change
// them.
//   run PROGRAM CMDLINE      starts PROGRAM with exactly the raw command line CMDLINE, waits,
//                            prints "exit=N"
//   get SUBKEY NAME          prints "type=N data=HEX" of the current user's value, or
//                            "no key" / "no value"
//   set SUBKEY NAME TYPE DATA creates the key if needed and stores exactly DATA with TYPE
// Exit code 0 when the command did its work, 1 otherwise, 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool FromHex(const char* hex, std::string* out) {
  out->clear();
  if (std::string(hex) == "-") return true;
  const std::string digits = hex;
  if (digits.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    const long byte = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0') return false;
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

int Run(const std::string& program, std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::printf("cannot start %s: error %lu\n", program.c_str(), GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("exit=%lu\n", code);
  return 0;
}

int Get(const std::string& subKey, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    std::printf("no key\n");
    return 0;
  }
  DWORD type = 0, size = 0;
  LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<unsigned char> data(size + 1);
  if (result == ERROR_SUCCESS) {
    result = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
  }
  RegCloseKey(key);
  if (result == ERROR_FILE_NOT_FOUND) {
    std::printf("no value\n");
    return 0;
  }
  if (result != ERROR_SUCCESS) {
    std::printf("query failed: error %ld\n", result);
    return 1;
  }
  std::printf("type=%lu data=", type);
  for (DWORD i = 0; i < size; ++i) std::printf("%02x", data[i]);
  std::printf("\n");
  return 0;
}

int Set(const std::string& subKey, const std::string& name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    std::printf("cannot create the key\n");
    return 1;
  }
  const LONG result = RegSetValueExA(key, name.c_str(), 0, type,
                                     reinterpret_cast<const BYTE*>(data.data()),
                                     static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) std::printf("set failed: error %ld\n", result);
  return result == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string a, b, c;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "run" && argc == 4 && FromHex(argv[3], &b)) return Run(argv[2], b);
  if (command == "get" && argc == 4 && FromHex(argv[2], &a) && FromHex(argv[3], &b)) {
    return Get(a, b);
  }
  if (command == "set" && argc == 6 && FromHex(argv[2], &a) && FromHex(argv[3], &b) &&
      FromHex(argv[5], &c)) {
    return Set(a, b, static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)), c);
  }
  std::fprintf(stderr,
               "usage: libpath_wine_helper run PROGRAM HEXCMDLINE | get HEXKEY HEXNAME |"
               " set HEXKEY HEXNAME TYPE HEXDATA\n");
  return 2;
}
