/*
 * Makes a command line the user's default program for mailto: through GIO's per-user associations,
 * and takes both away again at the end.
 */
#include "DesktopMailHandler.h"

namespace hv {

namespace {

constexpr const char* kMailtoType = "x-scheme-handler/mailto";

}  // namespace

DesktopMailHandler::DesktopMailHandler(const std::string& commandLine)
    : application_(g_app_info_create_from_commandline(commandLine.c_str(), "Test Mail",
                                                      G_APP_INFO_CREATE_SUPPORTS_URIS, nullptr)) {
    installed_ = application_ && g_app_info_set_as_default_for_type(application_, kMailtoType, nullptr);
}

DesktopMailHandler::~DesktopMailHandler() {
    if (!application_) return;
    // Drops every change the user has made to this type's associations, not just the one above.
    g_app_info_reset_type_associations(kMailtoType);
    g_app_info_delete(application_);
    g_object_unref(application_);
}

}  // namespace hv
