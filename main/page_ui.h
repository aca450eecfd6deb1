#pragma once
// The generated control classes of the five pages, for code outside main/
// (tests) that reaches a page's controls through its ui().
#include "ui_data_base_page.h"
#include "ui_five_schedules_page.h"
#include "ui_phase_page.h"
#include "ui_pseudo_phase_page.h"
#include "ui_schedule_page.h"
