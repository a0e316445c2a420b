# Debian packages (scripts/package): kervo, the client, and kervo-appserver, the server with its
# system user, state folder, configuration file and hardened systemd unit. CPack with the DEB
# generator, one package per component.
include(GNUInstallDirs)
set(KERVO_DEBIAN ${CMAKE_SOURCE_DIR}/deploy/debian)
set(KERVO_APP_ID tr.com.kervo_otomotiv.kervo)

# What Debian's packages hold besides the files: a changelog and the copyright, per package.
function(kervo_package_docs component package)
    set(changelog ${CMAKE_BINARY_DIR}/packaging/${package}/changelog)
    string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${changelog}
        "${package} (${PROJECT_VERSION}) stable; urgency=medium\n\n"
        "  * Release ${PROJECT_VERSION}.\n\n"
        " -- KERVO Otomotiv <bilgi@kervo-otomotiv.com.tr>  ${now}\n")
    add_custom_command(OUTPUT ${changelog}.gz
        COMMAND gzip -n -9 -c ${changelog} > ${changelog}.gz
        DEPENDS ${changelog} VERBATIM)
    add_custom_target(${package}-changelog ALL DEPENDS ${changelog}.gz)
    install(FILES ${changelog}.gz ${KERVO_DEBIAN}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

install(TARGETS kervo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES ${KERVO_DEBIAN}/${KERVO_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${KERVO_DEBIAN}/${KERVO_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/logo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${KERVO_APP_ID}.svg COMPONENT client)
kervo_package_docs(client kervo)

if(KERVO_BUILD_SERVER)
    install(TARGETS kervo-appserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/appserver.conf
        DESTINATION /etc/kervo-appserver COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/kervo-appserver.logrotate
        DESTINATION /etc/logrotate.d RENAME kervo-appserver COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/kervo-appserver.service
        ${CMAKE_SOURCE_DIR}/deploy/kervo-appserver@.service
        DESTINATION /lib/systemd/system COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/haproxy.cfg ${CMAKE_SOURCE_DIR}/deploy/prometheus.yml
        ${CMAKE_SOURCE_DIR}/deploy/kervo-alerts.yml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kervo-appserver/examples COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kervo-appserver COMPONENT server)
    kervo_package_docs(server kervo-appserver)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KERVO Otomotiv")
set(CPACK_PACKAGE_CONTACT "KERVO Otomotiv <bilgi@kervo-otomotiv.com.tr>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client)
if(KERVO_BUILD_SERVER)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bayi.kervo-otomotiv.com.tr")
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME kervo)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-translations-l10n, xdg-utils")
string(CONCAT CPACK_COMPONENT_CLIENT_DESCRIPTION "Parts ordering client of KERVO Otomotiv\n"
    "The desktop program KERVO Otomotiv gives to its dealers and salespeople: stock\n"
    "search, basket and orders, open balances, statements and invoices.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kervo-appserver)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, util-linux (>= 2.32)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/server/postinst ${CMAKE_BINARY_DIR}/packaging/server/prerm
    ${CMAKE_BINARY_DIR}/packaging/server/postrm ${CMAKE_BINARY_DIR}/packaging/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION "Application server of the KERVO ordering client\n"
    "The server the KERVO ordering client talks to, with its data in SQLite or\n"
    "PostgreSQL, a systemd service, health checks and Prometheus metrics.")
# CPack takes the maintainer scripts by their own names.
foreach(script postinst prerm postrm conffiles)
    configure_file(${KERVO_DEBIAN}/server-${script} ${CMAKE_BINARY_DIR}/packaging/server/${script}
        COPYONLY)
endforeach()
include(CPack)
