#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/server/HVServer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/SharedApplication.h"
#include "bench/LocalDelegate.h"
#include "bench/WindowBenchDisplay.h"

namespace hv {

// The program launched in-process against a server, as on a later start,
// in its window on the benchmarks' display; ended in order when it goes
// (before the server, which its owner keeps longer).
class ProgramInWindow {
public:
    // The benchmarks that start the program as a process of its own point
    // DISPLAY elsewhere (or nowhere) meanwhile.
    ProgramInWindow() {
        setenv("NO_AT_BRIDGE", "1", 1);
        unsetenv("HOVRA_HEADLESS");
        if (displayAvailable()) setenv("DISPLAY", windowBenchDisplay().c_str(), 1);
    }
    ~ProgramInWindow() {
        host.reset();
        SharedApplication::shared().terminate();
        SharedApplication::shared().setDelegate(nullptr);
        HovraAppAppDelegate::setAppDelegate(nullptr);
        delegate->stopThreads();
        delegate.reset();
        server.reset();
        RunLoop::main().drain();
    }
    ProgramInWindow(const ProgramInWindow&) = delete;
    ProgramInWindow& operator=(const ProgramInWindow&) = delete;

    // Whether the display is there for the window.
    static bool displayAvailable() { return !windowBenchDisplay().empty(); }
    // Launches against the server at the address; whether the window drew.
    bool launch(const std::string& serverURL) {
        HovraAppAppDelegate::addAppState("1.0", "lastStartupVersion");
        server = HVServer::initWithURLString(serverURL);
        HVServer::setCurrentServer(server.get());
        HovraAppAppDelegate::setAppDelegate(delegate);
        SharedApplication::shared().setDelegate(delegate.get());
        SharedApplication::shared().launch();
        host = GtkWindowHost::create(delegate->window());
        return host && RunLoop::main().runUntil([&] { return host->hasDrawn(); }, 10.0);
    }

    std::shared_ptr<HVServer> server;
    std::shared_ptr<LocalDelegate> delegate = std::make_shared<LocalDelegate>();
    std::unique_ptr<GtkWindowHost> host;
};

}  // namespace hv
