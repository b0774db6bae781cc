/*
 * Turns requests for ads, sharing and saving pictures into static calls on the host activity,
 * named by method and JNI signature, and opens the store page through the platform service.
 */
#include "shell/host.h"

#include "engine/services.h"

namespace host {

using engine::services::host;

// A method the host lacks makes the call do nothing.
void cacheInterstitial() { host().callStaticVoid(kActivityClass, "cacheInterstitial", "()V", std::nullopt); }
void showInterstitial() { host().callStaticVoid(kActivityClass, "showInterstitial", "()V", std::nullopt); }
void openShareSheet() { host().callStaticVoid(kActivityClass, "OpenShareSheetJNI", "()V", std::nullopt); }
// "(Z)V" means one boolean in and no result, so it must change together with the parameter.
void saveImageToGallery(bool flag) { host().callStaticVoid(kActivityClass, "SaveImageAndroidJNI", "(Z)V", flag); }
void openStorePage() { engine::services::platform().openUrl(kStoreUrl); }

}  // namespace host
