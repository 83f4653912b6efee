#include "foundation/life_stock.h"

#include "foundation/recovering_stock.h"
#include "foundation/save_data.h"

namespace {

const RecoveringStock::Kind kLives{
    [] { return SaveData::Life(); },
    [](int v) { SaveData::Life(v); },
    [] { return SaveData::LifeMax(); },
    [] { return SaveData::LifeUseTime(); },
    [](std::string_view v) { SaveData::LifeUseTime(v); },
    LifeStock::LifeRepairTimeKey,
    "ライフを使用 ",
    "ライフを増やす ",
    "LifeManager",
};

RecoveringStock Lives() { return RecoveringStock(kLives); }

}  // namespace

int LifeStock::LifeRepairTime() { return Lives().RepairTime(); }
void LifeStock::LifeRepairTime(int seconds) { Lives().RepairTime(seconds); }
bool LifeStock::IsLifeHave() { return SaveData::Life() > 0; }
bool LifeStock::IsLifeHave(int use) { return SaveData::Life() - use >= 0; }
bool LifeStock::IsLifeMax() { return SaveData::Life() >= SaveData::LifeMax(); }
int LifeStock::RestTime() { return Lives().RestTime(); }
bool LifeStock::LifeUse() { return Lives().Use(1); }
bool LifeStock::LifeUse(int use) { return Lives().Use(use); }
void LifeStock::LifePlus(int plus) { Lives().Plus(plus); }
void LifeStock::LifeTimeUseSet(engine::TimePoint time) { Lives().TimeUseSet(time); }
int LifeStock::CatchUpLives() { return Lives().CatchUp(); }
void LifeStock::InitializeLives() { Lives().Initialize(); }
