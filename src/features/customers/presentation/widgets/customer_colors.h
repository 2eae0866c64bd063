#pragma once

#include <QColor>

#include "features/customers/data/models/customer_risk_level.h"

namespace zentrova {

// The accents the credit screens share: Material shades, the same in both themes. What stands
// on the theme (grounds, text, borders) comes from the widget's palette when it paints.
inline constexpr QColor kDebtRed{0xD3, 0x2F, 0x2F};          // red 700: a debt, a balance owed
inline constexpr QColor kCollectionGreen{0x38, 0x8E, 0x3C};  // green 700: a collection, a credit
inline constexpr QColor kSettledGrey{0x75, 0x75, 0x75};      // grey 600: nothing owed
inline constexpr QColor kWarningOrange{0xF5, 0x7C, 0x00};    // orange 700: past its due date, a deletion near
inline constexpr QColor kFigureBlue{0x25, 0x63, 0xEB};       // a count's card
inline constexpr QColor kRiskAmber{0xFF, 0xC1, 0x07};        // amber 500: a moderate risk, a note
inline constexpr QColor kDeleteRed = kDebtRed;               // a delete action's icon

// Red when the customer owes, green in credit, grey at 0.
inline QColor balanceColor(double balance) { return balance > 0 ? kDebtRed : balance < 0 ? kCollectionGreen : kSettledGrey; }

// A risk level's flag, chip and badge; grey for none.
inline QColor riskColor(CustomerRiskLevel level) {
  switch (level) {
    case CustomerRiskLevel::good: return QColor(0x4C, 0xAF, 0x50);
    case CustomerRiskLevel::moderate: return kRiskAmber;
    case CustomerRiskLevel::risky: return QColor(0xF4, 0x43, 0x36);
    case CustomerRiskLevel::none: break;
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

// The mark beside a customer's name or avatar: none has no mark (an invalid colour).
inline QColor riskMark(CustomerRiskLevel level) { return level == CustomerRiskLevel::none ? QColor() : riskColor(level); }

}  // namespace zentrova
