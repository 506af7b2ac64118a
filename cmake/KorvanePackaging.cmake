# Debian packages through CPack (scripts/package.sh): "korvane", the client with its desktop
# entry, icons and AppStream metainfo, and "korvane-server", the server with its systemd unit,
# system user and configuration file. Configure with CMAKE_INSTALL_PREFIX=/usr.
include(GNUInstallDirs)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS korvane-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${packaging}/server.conf DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/korvane COMPONENT server)
install(FILES ${packaging}/korvane-server.service DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${packaging}/korvane-server.sysusers DESTINATION lib/sysusers.d RENAME korvane-server.conf
    COMPONENT server)

if(TARGET korvane)
    if(NOT KORVANE_CLIENT_DIR STREQUAL CMAKE_INSTALL_BINDIR)
        file(RELATIVE_PATH target_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
             ${CMAKE_INSTALL_PREFIX}/${KORVANE_CLIENT_DIR}/korvane)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link)
        file(CREATE_LINK ${target_from_bin} ${CMAKE_BINARY_DIR}/link/korvane SYMBOLIC)
        install(FILES ${CMAKE_BINARY_DIR}/link/korvane DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    endif()
    set(app_id org.korvane.Korvane)
    install(FILES ${packaging}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
    # AppStream ids are lower case; the metainfo names the desktop entry it launches.
    install(FILES ${packaging}/org.korvane.korvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT client)
    # The icon of the window and the tray, in the usual sizes: 64 and 128 as drawn, the smaller
    # ones scaled down from the 128 pixel one.
    set(icon_source ${PROJECT_SOURCE_DIR}/src/resources/pictures/app-icon@2x.png)
    install(FILES ${PROJECT_SOURCE_DIR}/src/resources/pictures/app-icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME ${app_id}.png COMPONENT client)
    install(FILES ${icon_source}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME ${app_id}.png COMPONENT client)
    # The share action's desktop files for every user ("Open With" and the service menu), made
    # by the client's own code for the file types it shares by default. An installed client
    # writes none into the user's folder.
    if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
        add_executable(korvane-share-entries ${packaging}/WriteShareEntries.cpp)
        target_link_libraries(korvane-share-entries PRIVATE korvane_sharing project_common)
        set(share_entries ${CMAKE_BINARY_DIR}/share-entries)
        set(share_entry_files ${share_entries}/applications/korvane-share.desktop
            ${share_entries}/kio/servicemenus/korvane-share.desktop)
        add_custom_command(OUTPUT ${share_entry_files}
            COMMAND ${CMAKE_COMMAND} -E rm -rf ${share_entries}
            COMMAND korvane-share-entries ${share_entries} ${CMAKE_INSTALL_FULL_BINDIR}/korvane
            DEPENDS korvane-share-entries VERBATIM)
        add_custom_target(korvane_share_entries ALL DEPENDS ${share_entry_files})
        install(FILES ${share_entries}/applications/korvane-share.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
        install(FILES ${share_entries}/kio/servicemenus/korvane-share.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus COMPONENT client)
    endif()
    find_program(CONVERT_PROGRAM convert)
    if(CONVERT_PROGRAM)
        set(icons)
        foreach(size 16 24 32 48)
            set(icon ${CMAKE_BINARY_DIR}/icons/${size}/${app_id}.png)
            add_custom_command(OUTPUT ${icon}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
                COMMAND ${CONVERT_PROGRAM} ${icon_source} -resize ${size}x${size} -strip ${icon}
                DEPENDS ${icon_source} VERBATIM)
            list(APPEND icons ${icon})
            install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT client)
        endforeach()
        add_custom_target(korvane_icons ALL DEPENDS ${icons})
    else()
        message(WARNING "ImageMagick's convert not found (scripts/deps.sh installs it): no small icons")
    endif()
endif()

# Each package's manual page, gzipped without a time stamp like the changelog below.
foreach(pair "server;korvane-server" "client;korvane")
    list(GET pair 0 component)
    list(GET pair 1 page)
    if(component STREQUAL client AND NOT TARGET korvane)
        continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/man/${page}.1)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
    execute_process(COMMAND gzip -9nc ${packaging}/man/${page}.1 OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()

# Each package's copyright and Debian changelog (gzipped without a time stamp).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(REVISION 1)
if(DEFINED KORVANE_PACKAGE_REVISION)
    set(REVISION ${KORVANE_PACKAGE_REVISION})
endif()
foreach(pair "server;korvane-server" "client;korvane")
    list(GET pair 0 component)
    list(GET pair 1 PKG)
    if(component STREQUAL client AND NOT TARGET korvane)
        continue()
    endif()
    configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/doc/${PKG}/changelog.Debian @ONLY)
    execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/${PKG}/changelog.Debian)
    install(FILES ${CMAKE_BINARY_DIR}/doc/${PKG}/changelog.Debian.gz ${packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PKG} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane developers <dev@korvane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${REVISION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server)
if(TARGET korvane)
    list(APPEND CPACK_COMPONENTS_ALL client)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvane.invalid/")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME korvane)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Client of a central device-archive server\n"
    "Korvane keeps the records of an organization's devices on a central\n"
    "server. This client browses the organization's tree, edits device\n"
    "archives, plans maintenance and prints QR labels.")
# Qt's platform plugins and Chinese texts are loaded at run time, not linked.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wqy-microhei")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME korvane-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Central device-archive server of Korvane\n"
    "The reference server the Korvane clients connect to, run as a systemd\n"
    "service with its own system user and its database in /var/lib/korvane,\n"
    "and the admin commands that set up users, the organization and devices.")
# The SQLite driver of Qt Sql is a plugin, loaded at run time.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${packaging}/server-scripts/postinst ${packaging}/server-scripts/prerm ${packaging}/server-scripts/postrm
    ${packaging}/server-scripts/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
