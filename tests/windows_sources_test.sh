#!/usr/bin/env bash
# No source of ours that a Windows build compiles uses std::filesystem, nor does a header of ours
# that one of them includes (followed to the end): mingw's library converts a narrow path by
# another code page than the ANSI calls that open our files, so that a path beyond ASCII names
# another file, or none. Every file operation goes through platform/files on Windows. The list
# of sources is the one the win64 build writes (cmake/windows_sources.cmake), so the check reads
# exactly what is compiled; comments are left out of it.
# Usage: windows_sources_test.sh WINDOWS_SOURCES_LIST SOURCE_ROOT
set -euo pipefail
list=$1
root=$2
[ -s "$list" ] || { echo "FAIL: $list is missing or empty (the win64 build writes it: ./run build)"; exit 1; }
grep -qx "$root/addin/compile_hooks.cpp" "$list" ||
  { echo "FAIL: $list does not list addin/compile_hooks.cpp: not the list of the Windows sources of $root"; exit 1; }

# One perl run over all of them (perl is part of every Debian system).
exec perl -e '
  my ($list, $root) = @ARGV;
  open(my $in, "<", $list) or die "FAIL: $list: $!\n";
  my @queue = map { chomp; $_ } <$in>;
  my (%seen, $failures, $checked);
  while (defined(my $file = shift @queue)) {
    next if $seen{$file}++;
    my $fh;
    unless (open($fh, "<", $file)) { print "FAIL: $file is listed but missing\n"; $failures++; next; }
    $checked++;
    local $/;
    my $text = <$fh>;
    # Without its comments; line breaks kept, so that line numbers hold.
    $text =~ s{/\*.*?\*/}{ $& =~ s/[^\n]//gr }gse;
    $text =~ s{//[^\n]*}{}g;
    my $number = 0;
    for my $line (split /\n/, $text, -1) {
      $number++;
      if ($line =~ /std\s*::\s*filesystem|#\s*include\s*<filesystem>/) {
        (my $name = $file) =~ s{^\Q$root\E/}{};
        print "FAIL: $name:$number: std::filesystem in a source of the Windows build (use platform/files/file_system.h): $line\n";
        $failures++;
      }
      # Our own headers, named from the source root.
      push @queue, "$root/$1" if $line =~ /^\s*#\s*include\s*"([^"]*)"/ && -f "$root/$1";
    }
  }
  if ($failures) { print "$failures use(s) of std::filesystem in $checked file(s) of the Windows build\n"; exit 1; }
  print "no std::filesystem in the $checked files of the Windows build\n";
' "$list" "$root"
