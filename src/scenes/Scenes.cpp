namespace tl {}
