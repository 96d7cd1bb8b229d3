#include "platform/settings_tree.h"
