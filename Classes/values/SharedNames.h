#pragma once

// Names that more than one part of the system uses: the keys of the stored
// application state and settings, the notification of a changed setting, and
// the server's channels. Each is written here once.
namespace hv {

// Application state (the user defaults).
inline constexpr const char* kCurrentPlayerKey = "currentPlayer";
inline constexpr const char* kServerURLKey = "server_URL";
inline constexpr const char* kServerNameKey = "server_name";
inline constexpr const char* kServerConfigsKey = "serverconfigs";
inline constexpr const char* kServerDataKey = "serverdata";
inline constexpr const char* kServerInfoKey = "serverinfo";
inline constexpr const char* kIgnoredArticlesKey = "ignoredarticles";

// Settings.
inline constexpr const char* kEnablePlaybackKey = "enablePlayback";
inline constexpr const char* kConnectLastServerKey = "connectLastServer";
inline constexpr const char* kBitrateLimitWiFiKey = "bitrateLimitWiFi";
inline constexpr const char* kBitrateLimitCellKey = "bitrateLimitCell";

// A setting changed: the screen that applied it as object (none from a
// class side); userInfo {kSettingNameKey: the key,
// kSettingValueKey: the value as a number}.
inline constexpr const char* kSettingChangedNotification = "HovraBoolSettingChanged";
inline constexpr const char* kSettingNameKey = "HovraSettingName";
inline constexpr const char* kSettingValueKey = "HovraSettingValue";

// The server's channels (a client's response channels add the client id
// before and the player id after).
inline constexpr const char* kRequestChannel = "/slim/request";
inline constexpr const char* kSubscribeChannel = "/slim/subscribe";
inline constexpr const char* kUnsubscribeChannel = "/slim/unsubscribe";
inline constexpr const char* kServerStatusChannel = "/slim/serverstatus";
inline constexpr const char* kPlayerStatusChannel = "/slim/playerstatus";
inline constexpr const char* kVolumeInfoChannel = "/slim/getexternalvolumeinfo";

}  // namespace hv
