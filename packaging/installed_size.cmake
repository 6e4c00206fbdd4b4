# Run by CPack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS): gives the package
# the Installed-Size dpkg-gencontrol would, and builds it again with dpkg-deb.
#
# CPack's own Installed-Size adds up the sizes stat reports, directories included, and a directory's
# size is the filesystem's: 4096 bytes on ext4, a few dozen on tmpfs. The same sources then made
# packages that differed in that field. dpkg counts each file in KiB, rounded up, and each
# directory as 1 KiB, whatever holds them. The archive is built again with dpkg-deb, owned by
# root, under umask 022, its times the SOURCE_DATE_EPOCH given to CPack.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    # The source package is a tarball, which the script leaves alone.
    if(NOT deb MATCHES "[.]deb$")
        continue()
    endif()
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND sh -c "umask 022 && dpkg-deb --raw-extract \"$1\" \"$2\"" sh
                            "${deb}" "${tree}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        if(NOT IS_DIRECTORY "${tree}/${entry}")
            file(SIZE "${tree}/${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        else()
            math(EXPR kib "${kib} + 1")
        endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
        "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    execute_process(
        COMMAND sh -c "umask 022 && dpkg-deb --root-owner-group -Zgzip --build \"$1\" \"$2\""
            sh "${tree}" "${deb}"
        OUTPUT_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
