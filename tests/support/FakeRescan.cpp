/*
 * Keeps the state of one pretended scan behind a mutex and answers the scan commands from it. Test
 * calls and client commands meet in setRunning, which flips the flag and then tells the listener
 * with the lock released. Progress is stored before that call, so a listener that asks for it at
 * the start of a scan already gets the new steps.
 */
#include "tests/support/FakeRescan.h"

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryQueries.h"

namespace hv {

namespace {

bool startsScan(const FakeCommand& command) {
    return command.startsWith({"rescan"}) || command.startsWith({"wipecache"}) ||
           command.startsWith({"rescanplugin", "rescan"});
}

std::string wordsText(const FakeCommand& command) {
    std::string text;
    for (size_t i = 0; i < command.words.count(); ++i) text += (i ? " " : "") + command.word(i);
    return text;
}

}  // namespace

void FakeRescan::setRunningListener(RunningListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

bool FakeRescan::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::vector<std::string> FakeRescan::commandsHeard() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

std::string FakeRescan::scheduledTime() const {
    std::lock_guard lock(mutex_);
    return scheduledTime_;
}

void FakeRescan::setProgress(const std::string& totalTime, std::vector<Step> steps) {
    {
        // The lock ends with this block because setRunning takes the same mutex, which is not
        // recursive; holding it across the call would deadlock.
        std::lock_guard lock(mutex_);
        totalTime_ = totalTime;
        steps_ = std::move(steps);
    }
    setRunning(true);
}

void FakeRescan::finish() { setRunning(false); }

// A real server answers "rescan ?" by itself; only the driving words and
// the progress query are the scanner's. The rescan menu's row starts a scan
// for the player it was sent for.
std::optional<FakeReply> FakeRescan::answer(const FakeCommand& command) {
    if (command.startsWith({"pref", "plugin.rescan:time"})) {
        std::string time = FakeLibraryRequest::taggedWords(command, 2)["value"];
        if (time.empty()) return std::nullopt;
        std::lock_guard lock(mutex_);
        scheduledTime_ = time;
        return FakeReply::result(Value::dictionary());
    }
    // The scheduled time above is accepted with or without a player; from here on, a command sent
    // for a player is declined unless it is the menu's row.
    if (!command.playerId.empty() && !command.startsWith({"rescanplugin", "rescan"})) return std::nullopt;
    if (command.startsWith({"rescanprogress"})) {
        std::lock_guard lock(mutex_);
        Value data = Value::dictionary({{"rescan", running_ ? 1 : 0}});
        if (!running_) return FakeReply::result(data);
        std::string names;
        for (const Step& step : steps_) {
            names += (names.empty() ? "" : ",") + step.name;
            data.setObject(step.percent, step.name);
        }
        data.setObject(totalTime_, "totaltime");
        data.setObject(names, "steps");
        return FakeReply::result(data);
    }
    bool abort = command.startsWith({"abortscan"});
    if (!abort && !startsScan(command)) return std::nullopt;
    // startsScan compares leading words, so it accepts "rescan ?" too; without this exit the query
    // would be recorded and would start a scan.
    if (command.startsWith({"rescan", "?"})) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        heard_.push_back(wordsText(command));
        // A start during a running scan resets the progress without a new call to the listener. An
        // abort leaves the old steps in place, unseen while idle.
        if (!abort) {
            totalTime_ = "00:00:00";
            steps_ = {{"directory", 0}};
        }
    }
    setRunning(!abort);
    return FakeReply::result(Value::dictionary());
}

void FakeRescan::setRunning(bool running) {
    RunningListener listener;
    {
        std::lock_guard lock(mutex_);
        // Repeated starts or finishes stop here, so the listener hears changes only.
        if (running_ == running) return;
        running_ = running;
        // Copied under the lock and called outside it, so the listener may call back into the
        // scanner, for instance isRunning.
        listener = listener_;
    }
    if (listener) listener(running);
}

}  // namespace hv
