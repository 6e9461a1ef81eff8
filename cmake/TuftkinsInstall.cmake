# Where `cmake --install` puts Tuftkins, in the XDG layout under the prefix:
#   bin/tuftkins                                   the program
#   share/tuftkins/Species/<species>/               the built-in species packs
#   share/tuftkins/claude-code/                     Claude Code's hooks, tool server and their installer
#   share/tuftkins/scripts/tuftkin                  the terminal command (with its help), also as bin/tuftkin
#   share/applications/tuftkins.desktop             the menu entry and the tuftkins: link handler
#   share/icons/hicolor/192x192/apps/tuftkins.png     its icon
# The program finds share/tuftkins/Species from its own place in bin/, so the
# prefix can be chosen at install time (`cmake --install <build> --prefix P`).

include(GNUInstallDirs)

install(TARGETS tuftkins RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A pack is its sheet, the sheet's frames and its values; the text art the
# sheets are made from stays in the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Species/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tuftkins/Species
    FILES_MATCHING PATTERN "sheet.json" PATTERN "*.png" PATTERN "species.json")

# The installer copies the hook and the tool server from its own folder.
install(FILES
    ${PROJECT_SOURCE_DIR}/Integrations/claude-code/install.py
    ${PROJECT_SOURCE_DIR}/Integrations/claude-code/settings.json
    ${PROJECT_SOURCE_DIR}/Integrations/claude-code/tuftkins_hook.py
    ${PROJECT_SOURCE_DIR}/Integrations/claude-code/tuftkins_mcp.py
    DESTINATION ${CMAKE_INSTALL_DATADIR}/tuftkins/claude-code)

# The menu's "Copy Terminal Command Setup" names the command beside the
# species packs' folder; bin/tuftkin puts it on the PATH.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/tuftkin DESTINATION ${CMAKE_INSTALL_DATADIR}/tuftkins/scripts)
install(FILES ${PROJECT_SOURCE_DIR}/scripts/tuftkin-help.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tuftkins/scripts)
file(RELATIVE_PATH TUFTKIN_LINK_TARGET ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_FULL_DATADIR}/tuftkins/scripts/tuftkin)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-staging)
file(CREATE_LINK ${TUFTKIN_LINK_TARGET} ${PROJECT_BINARY_DIR}/install-staging/tuftkin SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/install-staging/tuftkin DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/Integrations/desktop/tuftkins.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/192x192/apps)

# The desktop entry names the installed program, whose path is known only
# once the prefix is: it is written at install time. file(INSTALL) records it
# in install_manifest.txt with everything else.
set(TUFTKINS_DESKTOP_TEMPLATE ${PROJECT_SOURCE_DIR}/Integrations/desktop/tuftkins.desktop.in)
set(TUFTKINS_DESKTOP_STAGING ${PROJECT_BINARY_DIR}/install-staging/tuftkins.desktop)
install(CODE "
    set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tuftkins\")
    # Quoted only when the path needs it: xdg-open's own reader of desktop
    # files (outside a desktop environment) does not take quotes.
    if(program MATCHES \"[ \\t]\")
        set(program \"\\\"\${program}\\\"\")
    endif()
    file(READ \"${TUFTKINS_DESKTOP_TEMPLATE}\" entry)
    string(REPLACE \"@TUFTKINS_PROGRAM@\" \"\${program}\" entry \"\${entry}\")
    # Installed, it shows in the applications menu with its icon; the marker
    # tells scripts/run.sh to leave this entry to the installed program.
    string(REPLACE \"NoDisplay=true\\n\" \"Icon=tuftkins\\nX-Tuftkins-Installed=true\\n\" entry \"\${entry}\")
    file(WRITE \"${TUFTKINS_DESKTOP_STAGING}\" \"\${entry}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
        TYPE FILE FILES \"${TUFTKINS_DESKTOP_STAGING}\")
")
