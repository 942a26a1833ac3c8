// The program's own message codes, in one table. Every part of the program talks to
// the others by posting these to a looper (the application, an image window, a
// progress window, a panel window) or through an invoker that posts them. Codes are
// four ASCII characters, the first in the most significant byte; the platform's
// codes (B_QUIT_REQUESTED, B_SIMPLE_DATA ...) come from Message.h.
//
// The fields a message carries are named next to its code.
#pragma once

#include "SupportDefs.h"

enum : uint32 {
    // Options of the application, toggled from the context menu or a window shortcut.
    MSG_TOGGLE_ASK_8BIT = 'askh',
    MSG_TOGGLE_NO_DITHER = 'nodh',
    MSG_TOGGLE_SLIDESHOW = 'slsh',
    MSG_TRANSLATOR_SETTINGS = 'xlst',
    // Whether pictures larger than their window open fitted; remembered across runs.
    MSG_TOGGLE_FIT_DEFAULT = 'fitd',

    // Application.
    MSG_SHOW_OPEN_PANEL = 'shfp',
    MSG_PRELOAD_TRANSLATORS = 'ldao',
    MSG_OPEN_PANEL_HIDDEN = 'ophd',
    MSG_WINDOW_CLOSED = 'winc',

    // Image window.
    MSG_LOAD_NOW = 'lnow',
    MSG_BITMAP_CREATED = 'bmcr',  // "bitmap" (pointer), "org_bitmap" (pointer, only when dithering and keeping)
    MSG_UPDATE_RECT = 'uprc',     // "rect" (BRect): changed part, bitmap coordinates, inclusive
    MSG_PICTURE_INFO = 'pinf',
    MSG_SAVE_IMAGE = 'svim',
    MSG_OUTPUT_FORMAT_SELECTED = 'ofse',  // "translator" (int32), "type" (int32)
    MSG_OUTPUT_FORMAT_CANCELLED = 'ofca',
    MSG_SAVE_REQUESTED = 'svrq',    // "directory" (entry ref), "name" (string)
    MSG_TAKE_CLIP = 'tclp',         // "rect" (BRect)
    MSG_MANIPULATE_IMAGE = 'mnip',  // "addon_id" (int32)
    MSG_CONVERT_IMAGE = 'conv',     // "addon_id" (int32)
    MSG_TOGGLE_FULL_SCREEN = 'fuls',
    // Browsing the window's folder (or the slideshow's playlist) in the same window.
    MSG_NEXT_PICTURE = 'nxpc',
    MSG_PREVIOUS_PICTURE = 'pvpc',
    MSG_MOVE_TO_TRASH = 'trsh',
    MSG_TRASH_ANSWERED = 'trsa',  // "which" (int32): the question's button
    MSG_LOAD_ENDED = 'lend',  // "failed" (bool): no picture came; "extension" (message): what the translator reported
    MSG_START_LISTING = 'lsst',
    // Animations: a frame may be due; pause or play; a frame on or back while paused.
    MSG_ANIMATION_TICK = 'antk',
    MSG_TOGGLE_ANIMATION = 'anpa',
    MSG_NEXT_FRAME = 'anfn',
    MSG_PREVIOUS_FRAME = 'anfp',

    // Application: the slideshow window now shows another entry of the playlist.
    MSG_SLIDESHOW_SHOWN = 'slsn',  // "next" (int32): index of the entry after the one shown

    // The settings message handed to a translator; never posted.
    MSG_IO_EXTENSION = 'ioms',

    // Progress window.
    MSG_UPDATE_BAR = 'updb',  // "delta" (float): pixel bytes just transferred
    MSG_STOP = 'stop',

    // Select Format and Translator Settings windows.
    MSG_DO_SETUP = 'dosu',
    MSG_ITEM_SELECTED = 'itsl',   // "index" (int32)
    MSG_SEND_SELECTION = 'smsg',  // "index" (int32)
    MSG_INVOKE_SELECTION = 'invk',
    MSG_SELECTION_SENT = 'msgs',
};
