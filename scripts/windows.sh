# Windows builds with mingw-w64, sourced by ./run. x86_64 lands in build/win64 and is tested
# under Wine by the native test suite; i686 lands in build/win32 and proves that the 32-bit
# deliverables compile and link (these machines cannot run 32-bit programs).

# Configures and builds the presets win64 and win32, with ./run's configure_and_build (which
# notes each build's time).
windows_build() {
  local preset
  for preset in win64 win32; do
    echo "run: Windows build ($preset)"
    configure_and_build "$preset" || return 1
  done
}
