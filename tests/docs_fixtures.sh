# shellcheck shell=bash
# The folders the examples of the docs pages run in, sourced by docs_commands_test.sh. A page
# names one in the mark before its example (<!-- docs-test: NAME -->); each is made once per
# test run and copied afresh for every example that names it.
#
#   maps             Demo.exe, a stand-in executable without a table (the bytes the command-line
#                    tests use: "MZ" and 300 filler bytes), and the hand-written Demo.map and
#                    Tools.map of tools/quillhook/testdata
#   appended         the same after `quillhook append Demo.exe --dll Tools.dpr`
#   pe               the two maps beside a small PE program, its headers only, with a code
#                    section that holds the maps' addresses (as signed_cli_test.cpp makes it),
#                    and a throw-away key and certificate for osslsigncode: key.pem, cert.pem
#   demo             the example of ./run demo (examples/demo) as ./run demo builds it: compiled
#                    with Free Pascal through the stand-in host with logging on, so that Demo.dpr
#                    names Errantscribe and Demo.exe carries its line table
#   demo-sources     examples/demo's sources as they are, not compiled
#   windows-example  examples/wine built with mingw-w64 as its compile.sh builds it (Demo.exe,
#                    Tools.dll and their maps with publics, written by dwarf2map)
#   empty            an empty folder
#
# Set by the sourcing script: quillhook, host, package, dwarf2map (the built programs) and root
# (the source tree).

# The programs a fixture needs besides ours, one line per fixture: "NAME PROGRAM...".
fixture_needs() {
  case $1 in
    demo) echo fpc objdump ;;
    windows-example) echo x86_64-w64-mingw32-gcc objdump ;;
    pe) echo openssl osslsigncode ;;
  esac
}

# Whether NAME is a fixture this file can make.
fixture_known() {
  case $1 in
    maps | appended | pe | demo | demo-sources | windows-example | empty) return 0 ;;
  esac
  return 1
}

# make_fixture NAME FOLDER: makes the fixture in FOLDER (which exists and is empty), in a
# subshell; what the steps print goes to standard output, and a failing step fails it.
make_fixture() (
  set -euo pipefail
  cd "$2"
  case $1 in
    maps)
      cp "$root/tools/quillhook/testdata/Demo.map" "$root/tools/quillhook/testdata/Tools.map" .
      { printf 'MZ'; head -c 300 /dev/zero | tr '\0' '\220'; } >Demo.exe
      ;;
    appended)
      make_fixture maps .
      "$quillhook" append Demo.exe --dll Tools.dpr
      ;;
    pe)
      cp "$root/tools/quillhook/testdata/Demo.map" "$root/tools/quillhook/testdata/Tools.map" .
      write_pe Demo.exe
      # RSA and a fixed serial number: the certificate table then has the same size in every
      # run (an ECDSA signature varies in length by a byte or two, and with it the padding).
      openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
        -subj "/CN=Quillhook test" -set_serial 1 2>&1
      ;;
    demo)
      # As examples/demo.sh does it, in this folder.
      cp -R "$root/examples/demo/." .
      "$host" --package-file "$package" --root "$2/../demo-host-root" --log on \
        build Demo.dpr --compile "sh compile.sh $(printf '%q' "$dwarf2map")"
      ;;
    demo-sources)
      cp -R "$root/examples/demo/." .
      ;;
    windows-example)
      cp "$root"/examples/wine/*.dpr "$root"/examples/wine/*.c "$root"/examples/wine/*.h \
        "$root/examples/wine/compile.sh" .
      sh compile.sh "$dwarf2map"
      ;;
    empty) ;;
    *)
      echo "no fixture named \"$1\""
      exit 1
      ;;
  esac
)

# put FILE OFFSET VALUE WIDTH: VALUE as WIDTH bytes, little-endian, at OFFSET of FILE.
put() {
  local i byte bytes=
  for ((i = 0; i < $4; i++)); do
    printf -v byte '\\0%03o' $((($3 >> (8 * i)) & 0xFF))
    bytes+=$byte
  done
  printf '%b' "$bytes" | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none
}

# write_pe FILE: the PE32 headers of image::test::MakePe for one code section of 0x46000 bytes
# at RVA 0x1000, 0x1A0 bytes in all.
write_pe() {
  head -c $((0x1A0)) /dev/zero >"$1"
  put "$1" 0 0x5A4D 2                       # "MZ"
  put "$1" 0x3C 0x80 4                      # e_lfanew
  put "$1" 0x80 0x00004550 4                # "PE\0\0"
  put "$1" 0x84 0x14C 2                     # machine: i386
  put "$1" 0x86 1 2                         # number of sections
  put "$1" 0x88 0x5F3E2A10 4                # time stamp
  put "$1" 0x94 0xE0 2                      # size of the optional header
  put "$1" 0x98 0x10B 2                     # magic: PE32
  put "$1" $((0x98 + 28)) 0x400000 4        # image base
  put "$1" $((0x98 + 56)) 0x47000 4         # SizeOfImage
  put "$1" $((0x98 + 92)) 16 4              # NumberOfRvaAndSizes
  put "$1" 0x178 0x747865742E 8             # section ".text"
  put "$1" $((0x178 + 8)) 0x46000 4         # virtual size
  put "$1" $((0x178 + 12)) 0x1000 4         # virtual address
  put "$1" $((0x178 + 16)) 0x46000 4        # raw size
  put "$1" $((0x178 + 36)) 0x60000020 4     # code, execute, read
}
