#pragma once
// Calls into the host activity, and the store page of the maker's apps.

namespace host {

constexpr const char* kActivityClass = "com/QuenlakeGames/Thistlecroft/AppActivity";
constexpr const char* kStoreUrl = "https://play.google.com/store/apps/developer?id=Quenlake%20Games&hl=en";

void cacheInterstitial();
void showInterstitial();
void openShareSheet();
void saveImageToGallery(bool flag);
void openStorePage();

}  // namespace host
