# SPDX-License-Identifier: GPL-3.0-or-later
# What an installed program carries besides its binaries: the user guide in HTML, the manual
# page, the icons as PNG, the example data, the AppStream metadata, the bash completion, the
# licence and changelog; and the Debian package (cpack -G DEB). The guide, the manual page and
# the PNG icons are made at build time by cmark-gfm, help2man and rsvg-convert (tools/packages.txt);
# a build without one of them leaves that part out and says so.

find_program(CMARK_GFM_PROGRAM cmark-gfm)
find_program(HELP2MAN_PROGRAM help2man)
find_program(RSVG_CONVERT_PROGRAM rsvg-convert)
find_program(GZIP_PROGRAM gzip)

set(VARIDEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/varidex)
set(VARIDEX_SHARE_BUILD ${CMAKE_BINARY_DIR}/share)
set(shipping_outputs "")

# The guide: docs/guide.md with a page head and its pictures, into share/doc/varidex in the
# build tree, where the desktop program finds it when run from there.
if(CMARK_GFM_PROGRAM)
    set(guide_html ${VARIDEX_SHARE_BUILD}/doc/varidex/guide.html)
    file(GLOB guide_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/pictures/*.png)
    set(copy_pictures "")
    if(guide_pictures)
        set(copy_pictures COMMAND ${CMAKE_COMMAND} -E copy_if_different ${guide_pictures}
            ${VARIDEX_SHARE_BUILD}/doc/varidex/pictures/)
    endif()
    add_custom_command(OUTPUT ${guide_html}
        COMMAND ${CMAKE_COMMAND} -DCMARK=${CMARK_GFM_PROGRAM}
                -DSOURCE=${CMAKE_SOURCE_DIR}/docs/guide.md -DOUTPUT=${guide_html}
                -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/MakeGuide.cmake
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VARIDEX_SHARE_BUILD}/doc/varidex/pictures
        ${copy_pictures}
        DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide.md ${CMAKE_SOURCE_DIR}/cmake/MakeGuide.cmake
                ${guide_pictures}
        COMMENT "User guide in HTML")
    list(APPEND shipping_outputs ${guide_html})
    install(FILES ${guide_html} DESTINATION ${VARIDEX_DOC_DIR})
    install(FILES ${guide_pictures} DESTINATION ${VARIDEX_DOC_DIR}/pictures)
else()
    message(WARNING "cmark-gfm not found: the user guide is not built (apt-get install cmark-gfm)")
endif()

# The examples, also in the build tree for the desktop program run from there.
file(GLOB example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/examples/*)
file(COPY ${example_files} DESTINATION ${VARIDEX_SHARE_BUILD}/varidex/examples)
install(FILES ${example_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/varidex/examples)

# The manual page, from the program's own --help and --version.
if(HELP2MAN_PROGRAM AND TARGET varidex)
    set(man_page ${CMAKE_BINARY_DIR}/man/varidex.1)
    add_custom_command(OUTPUT ${man_page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${HELP2MAN_PROGRAM} --no-info --section=1 --source=Varidex
                --version-string=${PROJECT_VERSION}
                --name="analysis of variance for small balanced experiments"
                --include=${CMAKE_SOURCE_DIR}/docs/varidex.h2m --output=${man_page}
                $<TARGET_FILE:varidex>
        DEPENDS varidex ${CMAKE_SOURCE_DIR}/docs/varidex.h2m
        COMMENT "Manual page varidex.1")
    list(APPEND shipping_outputs ${man_page})
    if(GZIP_PROGRAM)
        add_custom_command(OUTPUT ${man_page}.gz
            COMMAND ${GZIP_PROGRAM} -n -9 -c ${man_page} > ${man_page}.gz
            DEPENDS ${man_page})
        list(APPEND shipping_outputs ${man_page}.gz)
        install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
elseif(NOT HELP2MAN_PROGRAM)
    message(WARNING "help2man not found: the manual page is not built (apt-get install help2man)")
endif()

# The icon as PNG in the sizes menus and software centres ask for.
if(RSVG_CONVERT_PROGRAM)
    foreach(size 48 128 256)
        set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/varidex.png)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${RSVG_CONVERT_PROGRAM} -w ${size} -h ${size} -o ${icon}
                    ${CMAKE_SOURCE_DIR}/data/varidex.svg
            DEPENDS ${CMAKE_SOURCE_DIR}/data/varidex.svg)
        list(APPEND shipping_outputs ${icon})
        install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(WARNING "rsvg-convert not found: no PNG icons (apt-get install librsvg2-bin)")
endif()

# The changelogs, compressed as Debian keeps them.
if(GZIP_PROGRAM)
    foreach(log changelog changelog.Debian)
        set(source ${CMAKE_SOURCE_DIR}/docs/${log})
        if(log STREQUAL "changelog.Debian")
            set(source ${CMAKE_SOURCE_DIR}/packaging/changelog.Debian)
        endif()
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${log}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
            COMMAND ${GZIP_PROGRAM} -n -9 -c ${source} > ${CMAKE_BINARY_DIR}/doc/${log}.gz
            DEPENDS ${source})
        list(APPEND shipping_outputs ${CMAKE_BINARY_DIR}/doc/${log}.gz)
        install(FILES ${CMAKE_BINARY_DIR}/doc/${log}.gz DESTINATION ${VARIDEX_DOC_DIR})
    endforeach()
endif()

add_custom_target(shipping ALL DEPENDS ${shipping_outputs})

configure_file(${CMAKE_SOURCE_DIR}/data/varidex.metainfo.xml
    ${CMAKE_BINARY_DIR}/io.github.varidex.Varidex.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/io.github.varidex.Varidex.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/varidex.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME varidex)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${VARIDEX_DOC_DIR})

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME varidex)
set(CPACK_PACKAGE_VENDOR "The Varidex developers")
set(CPACK_PACKAGE_CONTACT "Varidex developers <varidex@users.noreply.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis of variance for small balanced experiments")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
# The extended description; the synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Varidex computes the analysis of variance of experiments with one to three
factors, each varying between or within subjects: the ANOVA table with
Greenhouse-Geisser and Huynh-Feldt corrections, descriptive statistics,
pairwise comparisons with effect sizes, and a graph of the means.

Data are typed or pasted into a sheet or imported from long tables. The
same program prints the report as text or JSON, writes the graph and
converts data files from the command line.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME varidex)
include(CPack)
