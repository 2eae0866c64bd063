#include "app/feature_setup.h"

#include "core/application/feature_providers.h"
#include "features/customers/application/customer_providers.h"
#include "features/expenses/application/expense_providers.h"
#include "features/products/application/product_providers.h"

namespace zentrova {

void addFeatureProviders(FeatureProviders& providers) {
  providers.add<CustomerProviders>([](const FeatureScope& s) {
    return std::make_unique<CustomerProviders>(s.database, s.businessId, s.clock);
  });
  providers.add<ExpenseProviders>([](const FeatureScope& s) {
    return std::make_unique<ExpenseProviders>(s.database, s.businessId);
  });
  providers.add<ProductProviders>([](const FeatureScope& s) {
    return std::make_unique<ProductProviders>(s.database, s.businessId);
  });
}

}  // namespace zentrova
