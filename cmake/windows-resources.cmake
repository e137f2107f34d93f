# Every Windows program gets a version resource (the product, its version,
# and what the program does, from programs.txt) and a manifest (run as the
# invoker, the Windows versions it knows), compiled with windres.
enable_language(RC)
set(manifest ${PROJECT_BINARY_DIR}/package-files/windows/program.manifest)
file(CONFIGURE OUTPUT ${manifest} @ONLY CONTENT [[<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
      <supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>
      <supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>
      <supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>
    </application>
  </compatibility>
</assembly>
]])
string(REPLACE "." "," version_commas "${PROJECT_VERSION}.0")
# The copyright line of LICENSE, for the programs and the installer.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright \\(c\\) [0-9]" LIMIT_COUNT 1)
if(NOT copyright MATCHES "^Copyright \\(c\\) [0-9][0-9, -]* [ -~]+$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR AUTHOR\"")
endif()
set(CPACK_CONSOLE_COPYRIGHT "${copyright}")
foreach(name IN LISTS CONSOLE_PROGRAMS)
  # The resource's strings in plain ASCII, quotes doubled as rc wants.
  set(about "${CONSOLE_ABOUT_${name}}")
  string(REPLACE "−" "-" about "${about}")
  string(REPLACE "·" "*" about "${about}")
  string(REPLACE "’" "'" about "${about}")
  string(REPLACE "\"" "\"\"" about "${about}")
  if(NOT about MATCHES "^[ -~]*$")
    message(FATAL_ERROR "programs.txt: ${name}'s line has a character that the version resource cannot hold: ${about}")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/package-files/windows/${name}.rc)
  file(CONFIGURE OUTPUT ${rc} @ONLY CONTENT [[#include <winver.h>
1 24 "@manifest@"
VS_VERSION_INFO VERSIONINFO
FILEVERSION @version_commas@
PRODUCTVERSION @version_commas@
FILEFLAGSMASK 0x3f
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "CompanyName", "@CPACK_PACKAGE_VENDOR@"
      VALUE "FileDescription", "@name@: @about@"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "InternalName", "@name@"
      VALUE "LegalCopyright", "@CPACK_CONSOLE_COPYRIGHT@"
      VALUE "OriginalFilename", "@name@.exe"
      VALUE "ProductName", "Console exercises"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]])
  target_sources(${name} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endforeach()
