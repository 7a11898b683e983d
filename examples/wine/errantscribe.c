/* A stand-in for the runtime unit Errantscribe in the Windows example: linked in when the
   program's uses clause names the unit, it reports an unhandled exception.

   Raised in the program's own code, it is reported the way the Pascal example's run-time
   library does, with the address as an offset in the code section (the exception address
   minus the image base and the section's relative address), which is what the appended line
   table is keyed by.

   Raised elsewhere (in a DLL such as the example's Tools.dll), it is reported as a Windows
   user finds it in the event log: the faulting module's name and the fault's offset from the
   module's load address (a relative address, wherever Windows loaded the module); then the
   load address of each module of the process, and the stack trace as absolute addresses, the
   fault address first and return addresses after it. The table answers the first as
   Tools.dll+OFFSET and the trace with the modules' load addresses. */
#include <windows.h>

#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

/* The exit code of a program ended by an unhandled exception, as the Pascal run-time's. */
enum { kExitCode = 217 };
/* The most frames a stack trace shows: a runaway recursion still gives a report to read. */
enum { kMostFrames = 64 };

/* The start of this program's .text section in memory, wherever Windows loaded it. */
static ULONG_PTR CodeStart(void) {
  const BYTE* base = (const BYTE*)GetModuleHandleA(NULL);
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
    if (memcmp(section->Name, ".text", 6) == 0) return (ULONG_PTR)base + section->VirtualAddress;
  return (ULONG_PTR)base;
}

/* Writes a module's name: as characters on a console, as UTF-8 into a pipe or a file, so
   that a name beyond the ANSI code page arrives whole. */
static void PutName(const wchar_t* name) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode, written;
  fflush(stdout);
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, name, (DWORD)wcslen(name), &written, NULL);
    return;
  }
  char utf8[4 * MAX_PATH];
  int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, NULL, NULL);
  fputs(size > 0 ? utf8 : "?", stdout);
}

/* The event log's line: which module the fault lies in, and where in it. */
static void PrintFaultingModule(const EXCEPTION_RECORD* record) {
  ULONG_PTR address = (ULONG_PTR)record->ExceptionAddress;
  HMODULE module = NULL;
  static wchar_t path[32768]; /* the longest path Windows names */
  const wchar_t* name = L"unknown";
  ULONG_PTR offset = address; /* as the event log gives it for a fault in no module */
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         (LPCWSTR)address, &module)) {
    offset = address - (ULONG_PTR)module;
    DWORD length = GetModuleFileNameW(module, path, sizeof path / sizeof path[0]);
    if (length > 0 && length < sizeof path / sizeof path[0]) {
      name = path;
      for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/') name = c + 1;
    }
  }
  printf("Faulting module name: ");
  PutName(name);
  printf(", Exception code: 0x%08lx, Fault offset: 0x%0*llx\n", (unsigned long)record->ExceptionCode,
         (int)(2 * sizeof(void*)), (unsigned long long)offset);
}

/* Each module of the process with its load address; the size in decimal, so that a tool
   looking for addresses in the report takes it for none. */
static void PrintModules(void) {
  printf("Modules:\n");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    printf("  (not listed: error %lu)\n", (unsigned long)GetLastError());
    return;
  }
  MODULEENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    printf("  0x%0*llX ", (int)(2 * sizeof(void*)), (unsigned long long)(ULONG_PTR)entry.modBaseAddr);
    PutName(entry.szModule);
    printf(", %lu bytes\n", (unsigned long)entry.modBaseSize);
  }
  CloseHandle(snapshot);
}

/* The stack trace from the exception's context: the fault address, then each caller's return
   address, unwound by the unwind information of each function. */
static void PrintStack(const CONTEXT* faulting) {
  printf("Stack trace:\n");
  CONTEXT context = *faulting;
  for (int frame = 0; context.Rip != 0; ++frame) {
    if (frame == kMostFrames) {
      printf("  (%d frames shown, the trace goes on)\n", kMostFrames);
      break;
    }
    printf("  at 0x%016llX\n", (unsigned long long)context.Rip);
    fflush(stdout); /* what is reported stays, should the walk meet a stack it cannot read */
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, NULL);
    DWORD64 stack = context.Rsp;
    if (function != NULL) {
      void* handlerData;
      DWORD64 establisherFrame;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                       &establisherFrame, NULL);
    } else if (frame == 0) {
      /* A fault in a leaf function, which has no unwind information: nothing of the stack is
         its own, and the return address is on top. */
      context.Rip = *(const DWORD64*)context.Rsp;
      context.Rsp += 8;
    } else {
      break; /* code without unwind information: its frame cannot be read */
    }
    if (context.Rsp <= stack) break; /* a frame that does not move up the stack ends the walk */
  }
}

static LONG WINAPI ReportUnhandled(EXCEPTION_POINTERS* info) {
  ULONG_PTR address = (ULONG_PTR)info->ExceptionRecord->ExceptionAddress;
  HMODULE module = NULL;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         (LPCWSTR)address, &module) &&
      module == GetModuleHandleW(NULL)) {
    printf("An unhandled exception occurred at $%08lX (exception code $%08lX)\n",
           (unsigned long)(address - CodeStart()), (unsigned long)info->ExceptionRecord->ExceptionCode);
  } else {
    PrintFaultingModule(info->ExceptionRecord);
    PrintModules();
    PrintStack(info->ContextRecord);
  }
  fflush(stdout);
  ExitProcess(kExitCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

/* Runs before main, as a unit's initialisation does, after the C run time has set its own
   filter. */
__attribute__((constructor)) static void InstallReporter(void) { SetUnhandledExceptionFilter(ReportUnhandled); }
