#pragma once

namespace zentrova {

class FeatureProviders;

// Adds every feature's providers to the application's one owner. A new feature adds its line
// here (see docs/architecture.md, "How to add a feature").
void addFeatureProviders(FeatureProviders& providers);

}  // namespace zentrova
