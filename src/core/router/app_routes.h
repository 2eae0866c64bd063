#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <map>

#include "core/router/route_table.h"

namespace zentrova::router {

// Every routed screen of the application.
enum class Screen {
  Splash,
  AuthLanding,
  OtpVerification,
  StaffLogin,
  OwnerLogin,
  AdminFeedback,
  Dashboard,
  CustomerList,
  CustomerDetail,
  CustomerTrash,
  TransactionsFeed,
  ProductList,
  Sales,
  Collections,
  Reports,
  QuotesList,
  CreateQuote,
  QuotePreview,
  ExpenseList,
  Settings,
  StaffHome,
};

// What the application plugs into the route table. A screen without a builder gets a
// placeholder page with its title; a shell without a builder shows its branches bare.
struct AppScreens {
  std::map<Screen, PageBuilder> pages;
  ShellBuilder ownerShell;
  ShellBuilder staffShell;
};

// Top-level routes first ("/splash", "/login", "/otp", "/staff-login", "/owner-login",
// "/admin/feedback"), then the owner shell, then the staff shell.
RouteTable appRouteTable(const AppScreens& screens = {});

}  // namespace zentrova::router
