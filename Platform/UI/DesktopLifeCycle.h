#pragma once

namespace hv {

class SharedApplication;

// The desktop's conditions that put the application away or make it
// inactive, turned into the application object's life-cycle calls: a
// hidden window (minimised or withdrawn), a stopped process and a computer
// gone to sleep are the background, as the tablet's home button is (the
// wake from sleep brings the application back, which checks its
// connections at once, as at any wake); a locked session is
// inactive, not away, as the tablet's lock is. Focus counts for nothing:
// desktop windows lose it all the time. Conditions may hold together (a
// locked session over a minimised window): the application is moved to
// the state they ask for together, and only when that changes, so the
// first report of a shown window calls nothing. Main thread only.
class DesktopLifeCycle {
public:
    explicit DesktopLifeCycle(SharedApplication& application);
    // The one the window host and the job-control signals report to.
    static DesktopLifeCycle& shared();

    void setWindowHidden(bool hidden);
    void setSessionLocked(bool locked);
    void setStopped(bool stopped);
    void setSystemAsleep(bool asleep);

private:
    enum class Wanted { Active, Inactive, Background };
    Wanted wanted() const;
    void follow();

    SharedApplication& application_;
    bool windowHidden_ = false;
    bool sessionLocked_ = false;
    bool stopped_ = false;
    bool systemAsleep_ = false;
    Wanted followed_ = Wanted::Active;
};

}  // namespace hv
