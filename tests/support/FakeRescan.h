#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeCommandTable.h"

namespace hv {

// The library scanner of the fake music server, as a real server (7.9.1)
// is driven and asked about it: ["rescan"], ["rescan", "playlists"] and
// ["wipecache"] start a scan, and so does the rescan menu's
// ["rescanplugin", "rescan"] for a player; ["abortscan"] ends one, ["rescanprogress"]
// answers {"rescan": 0} while idle, else "rescan" 1, "totaltime", "steps"
// (the step names so far, comma separated) and each step's percentage
// under its name. A scan started from a command shows step "directory" at
// 0 until the test moves it on; it runs until the test finishes it or the
// client aborts it. The rescan plug-in's daily time, ["pref",
// "plugin.rescan:time", "value:<seconds>", ...] (as its menu sends it, for
// a player or none), is kept and answered {}. Any thread.
class FakeRescan {
public:
    struct Step {
        std::string name;  // "discovering_files"
        int percent = 0;
    };

    // Told when a scan starts or ends (the server status's "rescan"), on
    // the thread of the change, outside the scanner's lock.
    using RunningListener = std::function<void(bool running)>;
    void setRunningListener(RunningListener listener);

    // --- Test side
    bool isRunning() const;
    // The scan commands heard, their words space separated ("rescan
    // playlists", "wipecache", "abortscan"), in order; no progress queries.
    std::vector<std::string> commandsHeard() const;
    // The daily rescan's time as last set, the "value:" word as sent
    // ("30600"); "" before any.
    std::string scheduledTime() const;
    // A scan running with these steps and elapsed time ("00:01:05").
    void setProgress(const std::string& totalTime, std::vector<Step> steps);
    // The scan ends as a finished one does.
    void finish();

    // --- Server side: the answer for one of the scan commands; none for others.
    std::optional<FakeReply> answer(const FakeCommand& command);

private:
    void setRunning(bool running);

    mutable std::mutex mutex_;
    RunningListener listener_;
    bool running_ = false;
    std::string totalTime_ = "00:00:00";
    std::vector<Step> steps_;
    std::vector<std::string> heard_;
    std::string scheduledTime_;
};

}  // namespace hv
