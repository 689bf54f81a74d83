# The Debian package: `cpack -G DEB` in a Release build folder (`make package`) packs whatever
# `cmake --install` installs, under /usr, with the files Debian policy asks of every package.

set(VXN_PACKAGE_MAINTAINER "Vexanor developers <support@vexanor.example.org>")
set(VXN_PACKAGE_HOMEPAGE "https://vexanor.example.org/")

# The changelog's date and the copyright year: SOURCE_DATE_EPOCH, when set, makes both reproducible.
string(TIMESTAMP VXN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP VXN_PACKAGE_YEAR "%Y" UTC)

# Every Debian package carries its copyright file and, being native (no Debian revision), a
# changelog.gz in usr/share/doc/<package>/. Both are made here so they always match the version.
set(VXN_PACKAGE_DOC_DIR ${CMAKE_BINARY_DIR}/packaging)
file(CONFIGURE OUTPUT ${VXN_PACKAGE_DOC_DIR}/copyright @ONLY CONTENT
[[Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vexanor
Upstream-Contact: @VXN_PACKAGE_MAINTAINER@
Source: @VXN_PACKAGE_HOMEPAGE@

Files: *
Copyright: @VXN_PACKAGE_YEAR@ Vexanor developers
License: all-rights-reserved
 All rights reserved by the Vexanor developers.
]])
file(CONFIGURE OUTPUT ${VXN_PACKAGE_DOC_DIR}/changelog @ONLY CONTENT
[[vexanor (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@.

 -- @VXN_PACKAGE_MAINTAINER@  @VXN_PACKAGE_DATE@
]])
# -n leaves the name and time out of the gzip header, -9 is what lintian expects of a changelog.
execute_process(
    COMMAND gzip -9nc ${VXN_PACKAGE_DOC_DIR}/changelog
    OUTPUT_FILE ${VXN_PACKAGE_DOC_DIR}/changelog.gz
    COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${VXN_PACKAGE_DOC_DIR}/copyright ${VXN_PACKAGE_DOC_DIR}/changelog.gz
        DESTINATION share/doc/vexanor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexanor)
set(CPACK_PACKAGE_VENDOR "Vexanor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VXN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${VXN_PACKAGE_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resumable file copier for failing disks and flaky media")
# CPack indents each line by one space and turns the empty line into " .", as the control file needs.
set(CPACK_PACKAGE_DESCRIPTION
    "Vexanor copies large or precious files from unreliable media: failing
disks, scratched discs, flaky network shares, laptops closed mid-copy.
Each file is copied block by block into a partial file that takes the
target's name only when its last block is on the disk, and a journal
remembers pending copies so they can be resumed after a stop, a write
error or a crash. Unreadable blocks are written as zeros and reported,
or stop the batch so the file can be resumed from a better drive.

The package holds the desktop program vxn, the command-line copier
vxn-copy with the same engine, and resizer, which cuts byte ranges of a
file into part files.")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME vexanor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VXN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VXN_PACKAGE_HOMEPAGE})
# dpkg-shlibdeps reads the programs' libraries and writes the Depends line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations: the standard buttons and dialogs of the German and French windows.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# Control files (md5sums and the like) get 0644 whatever the umask was.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
