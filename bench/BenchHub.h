#pragma once

#include "HubDatabaseFixture.h"
#include "common/SettingInterface.h"

#include <cstdio>
#include <functional>
#include <memory>

// A hub on a fresh program folder and base database, its settings loaded and
// its LIS settings changed by edit; null, said on stderr, when the folder or
// the database cannot be made.
inline std::unique_ptr<HubDatabaseFixture> openBenchHub(const std::function<void(LisSettingInfo &)> &edit)
{
    auto fixture = std::make_unique<HubDatabaseFixture>();
    if (!fixture->isValid()) {
        std::fprintf(stderr, "no program folder or base database\n");
        return nullptr;
    }
    SettingInterface *settings = fixture->settings();
    settings->loadSettings();
    LisSettingInfo lis = settings->lisSetting();
    edit(lis);
    settings->setLisSetting(lis);
    return fixture;
}
