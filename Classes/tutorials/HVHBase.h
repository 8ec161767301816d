#pragma once

#include "Platform/UI/ViewController.h"

namespace hv {

// The frame the tutorials share: Skip Help / Exit, Back and Next over pages
// that advance by themselves until the user presses Next or Back.
class HVHBase : public ViewController {
public:
    using ViewController::ViewController;
};

}  // namespace hv
