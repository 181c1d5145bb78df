#include "app/font_configuration_preload.h"

#ifdef FAIREZR_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontConfigurationPreload::FontConfigurationPreload() {
#ifdef FAIREZR_FONTCONFIG
    // FcInit makes the configuration it loads the current one, which Qt then finds. A failure
    // is Qt's to meet and report, as it would without the preload.
    loader_ = std::thread([] { static_cast<void>(FcInit()); });
#endif
}

FontConfigurationPreload::~FontConfigurationPreload() {
    wait();
}

void FontConfigurationPreload::wait() {
    if (loader_.joinable()) {
        loader_.join();
    }
}
