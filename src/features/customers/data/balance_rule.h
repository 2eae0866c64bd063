#pragma once

namespace zentrova::balancerule {

// The arithmetic every change of a customer balance goes through. A result that is not a
// finite number (two huge postings overflow to infinity) is refused with invalid-argument
// before anything is written: once stored, no edit or trash could bring it back. A result is
// rounded to the kuruş, so a sum of doubles never leaves a stray fraction in the balance.

// `balance` + `signedAmount`.
double addToBalance(double balance, double signedAmount);
// `balance` − `oldSignedAmount` + `newSignedAmount`, in that order (an edit of an entry).
double replaceInBalance(double balance, double oldSignedAmount, double newSignedAmount);

}  // namespace zentrova::balancerule
