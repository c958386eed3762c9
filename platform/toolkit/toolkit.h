// The CUA windowing toolkit: everything an application includes.
#pragma once
#include "platform/toolkit/boxes.h"
#include "platform/toolkit/colours.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/files.h"
#include "platform/toolkit/host.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/window.h"
