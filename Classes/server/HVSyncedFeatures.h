#pragma once

namespace hv {

// The on/off encoding of power and mute: a group adds "mixed".
enum SwitchState : int {
    SwitchOff = 0,
    SwitchMixed = 1,
    SwitchOn = 0x7fffffff,
};

// What one player and a synchronised group both answer, so the views drive
// either alike. Volume feature levels: 8 precise (absolute) volume, 1
// relative steps only, 0 no volume control. Main thread only, as the player
// and the group.
class HVSyncedFeatures {
public:
    virtual ~HVSyncedFeatures() = default;

    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual int power() const = 0;
    virtual void setPower(int power) = 0;
    virtual int mute() const = 0;
    virtual void setMute(int mute) = 0;
    virtual bool digitalVolumeControl() const = 0;
    virtual void setDigitalVolumeControl(bool on) = 0;
    virtual int volumeFeatureLevel() const = 0;
    virtual int volFeatures() const = 0;
    virtual void setVolFeatures(int features) = 0;

    virtual void doVolume(float) {}
    virtual void doVolumeUp(float) {}
    virtual void doVolumeDown(float) {}
    virtual void doPower(bool) {}
    virtual void doMute(bool) {}
    virtual bool isMyself() const { return false; }
};

}  // namespace hv
