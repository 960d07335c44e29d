// The program's globals, kept in one object that is passed where needed.
#pragma once

#include <string>

#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

struct AppState {
    EventTable gtypEvents;  // events 1..62
    DeviceConfig gtypConfig = DeviceConfig::StartValues();

    bool gblnIsDataChanged = false;   // frmRegist: table not saved to a file
    bool gblnIsConfigChanged = true;  // frmORVO: device reset needed after registering
    int gintSelectedRow = 1;          // frmRegist: selected event
    int gintSelectedCol = 0;
    int gintEventNo = 1;   // frmEvents: event in the editor
    std::string fileName;  // dlgFileDialog: remembered full path, "" = none
};

}  // namespace lintor
