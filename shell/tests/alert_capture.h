// The texts of the one alert an action shows, answered with Return.
#pragma once

#include <string>
#include <vector>

#include "alert_test_support.h"

namespace shelltest {

// Runs the action; the texts of the alert it showed (empty when none).
template <class Action>
std::vector<std::string> TextsOfTheAlertOf(Action action) {
  std::vector<std::string> texts;
  alerttest::AlertScript script({[&](WindowRef alert) {
    texts = alerttest::StaticTexts(alert);
    alerttest::PressKey(alerttest::kKeyReturn);
  }});
  action();
  return texts;
}

}  // namespace shelltest
