#pragma once

namespace hv {

class NavigationController;
class TableViewCell;
class View;
class ViewController;

// The first table-view cell among the view and its superviews; nullptr
// when there is none.
TableViewCell* cellForSubview(View* view);

// Brings the now-playing controller up on the screen's navigation
// controller: nothing when it shows there already, else it is popped to
// when it is in the stack, else pushed.
void showNowPlaying(ViewController& screen);

// Pops the top screen, animated: a call without an argument that a delayed
// call can make.
void popViewControllerAnimatedYes(NavigationController& navigation);

}  // namespace hv
