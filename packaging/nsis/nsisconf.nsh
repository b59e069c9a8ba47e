; Read by makensis before the installer script (NSISCONFDIR=packaging/nsis): a 64-bit
; installer for the 64-bit programs.
Target amd64-unicode
