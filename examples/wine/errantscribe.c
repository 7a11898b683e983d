/* A stand-in for the runtime unit Errantscribe in the Windows example: linked in when the
   program's uses clause names the unit, it reports an unhandled exception the way the
   Pascal example's run-time library does, with the address as an offset in the code section
   (the exception address minus the image base and the section's relative address), which is
   what the appended line table is keyed by. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* The start of this program's .text section in memory, wherever Windows loaded it. */
static ULONG_PTR CodeStart(void) {
  const BYTE* base = (const BYTE*)GetModuleHandleA(NULL);
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
    if (memcmp(section->Name, ".text", 6) == 0) return (ULONG_PTR)base + section->VirtualAddress;
  return (ULONG_PTR)base;
}

static LONG WINAPI ReportUnhandled(EXCEPTION_POINTERS* info) {
  ULONG_PTR address = (ULONG_PTR)info->ExceptionRecord->ExceptionAddress;
  printf("An unhandled exception occurred at $%08lX (exception code $%08lX)\n",
         (unsigned long)(address - CodeStart()), (unsigned long)info->ExceptionRecord->ExceptionCode);
  fflush(stdout);
  ExitProcess(217);
  return EXCEPTION_EXECUTE_HANDLER;
}

/* Runs before main, as a unit's initialisation does, after the C run time has set its own
   filter. */
__attribute__((constructor)) static void InstallReporter(void) { SetUnhandledExceptionFilter(ReportUnhandled); }
