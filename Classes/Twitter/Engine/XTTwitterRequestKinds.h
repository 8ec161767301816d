#pragma once

namespace hv {

// What a request asked for; it only travels with the connection, except
// that search and trends go to the search host.
enum class XTRequestType : int {
    PublicTimeline = 0,
    FollowedTimeline = 1,
    UserTimeline = 2,
    UserTimelineForUser = 3,
    UpdateGet = 4,
    UpdateSend = 5,
    UpdateDelete = 6,
    Replies = 7,
    FeaturedUsers = 8,
    FriendUpdates = 9,
    FriendUpdatesForUser = 10,
    Followers = 11,
    UserInformation = 12,
    DirectMessages = 13,
    DirectMessagesSent = 14,
    DirectMessageSend = 15,
    DirectMessageDelete = 16,
    UpdatesEnable = 17,
    UpdatesDisable = 18,
    UpdatesCheck = 19,
    AccountManagement = 20,
    AccountLocationEnable = 21,
    AccountDeliveryDevice = 22,
    AccountRateLimit = 23,
    Favorites = 24,
    FavoritesForUser = 25,
    FavoritesEnable = 26,
    FavoritesDisable = 27,
    NotificationsEnable = 28,
    NotificationsDisable = 29,
    BlockEnable = 30,
    BlockDisable = 31,
    Image = 32,
    Search = 33,
    CurrentTrends = 34,
};

// What a reply holds, which decides the delegate call that delivers it.
enum class XTResponseType : int {
    Statuses = 0,
    Status = 1,
    Users = 2,
    User = 3,
    DirectMessages = 4,
    DirectMessage = 5,
    Generic = 6,  // no content expected
    Image = 7,
    Miscellaneous = 8,
    SearchResults = 9,
};

}  // namespace hv
