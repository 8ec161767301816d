#pragma once

namespace hv {

// Why a web view is about to load a request, as its delegate is told.
// Redirects and a script's window.open are Other: the page asked, no person.
enum class WebNavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other,
};

// "link clicked", "form submitted", ... for logs and the dumped tree.
const char* webNavigationTypeName(WebNavigationType type);

}  // namespace hv
