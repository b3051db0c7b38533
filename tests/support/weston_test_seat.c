/* A seat for weston's headless backend, which has none: a keyboard and a pointer, as on a desktop. SDL's Wayland
 * driver needs one to start (it sets up the pointer of the first seat), and a test needs one to press keys and to
 * take the keyboard's focus away. Loaded with weston --modules=<this module>.
 *
 * With FLOEWARD_WESTON_CONTROL naming a FIFO, the module reads lines from it, each one of:
 *   key CODE    the key of that evdev code pressed, and released a quarter of a second later (87 is F11): held
 *               over a few frames, as the game reads the keyboard's state once a frame
 *   focus-out   the keyboard's focus taken away, as when the player clicks another window
 *   focus-in    given back to the window that had it */

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <wayland-server-core.h>

/* Exported by libweston but declared only in its private headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *compositor, const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_keyboard_focus_in(struct weston_seat *seat, struct wl_array *keys,
                              enum weston_key_state_update update_state);
void notify_keyboard_focus_out(struct weston_seat *seat);

static struct weston_seat seat;
static int control = -1;
static struct wl_event_source *release = NULL;
static uint32_t heldKey;
static const int HoldMillis = 250;
static char pending[256];
static size_t pendingLength;

static void press(uint32_t key, enum wl_keyboard_key_state state) {
    struct timespec now;
    weston_compositor_get_time(&now);
    notify_key(&seat, &now, key, state, STATE_UPDATE_AUTOMATIC);
}

static int releaseHeldKey(void *data) {
    (void)data;
    press(heldKey, WL_KEYBOARD_KEY_STATE_RELEASED);
    return 0;
}

static void obey(const char *line) {
    unsigned key = 0;
    if (sscanf(line, "key %u", &key) == 1) {
        heldKey = key;
        press(key, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_event_source_timer_update(release, HoldMillis);
    } else if (strcmp(line, "focus-out") == 0) {
        notify_keyboard_focus_out(&seat);
    } else if (strcmp(line, "focus-in") == 0) {
        struct wl_array none;
        wl_array_init(&none);
        notify_keyboard_focus_in(&seat, &none, STATE_UPDATE_AUTOMATIC);
        wl_array_release(&none);
    } else {
        fprintf(stderr, "weston test seat: unknown line \"%s\"\n", line);
    }
}

static int readControl(int fd, uint32_t mask, void *data) {
    (void)mask;
    (void)data;
    char bytes[128];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    for (ssize_t at = 0; at < got; ++at) {
        if (bytes[at] != '\n') {
            if (pendingLength + 1 < sizeof pending) pending[pendingLength++] = bytes[at];
            continue;
        }
        pending[pendingLength] = '\0';
        obey(pending);
        pendingLength = 0;
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
    (void)argc;
    (void)argv;
    weston_seat_init(&seat, compositor, "default");
    if (weston_seat_init_pointer(&seat) != 0 || weston_seat_init_keyboard(&seat, NULL) != 0) return -1;
    const char *path = getenv("FLOEWARD_WESTON_CONTROL");
    if (path == NULL || path[0] == '\0') return 0;
    /* Opened for writing too, so that the FIFO never reads as ended between two writers. */
    control = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (control < 0) {
        fprintf(stderr, "weston test seat: cannot open %s: %s\n", path, strerror(errno));
        return -1;
    }
    struct wl_event_loop *loop = wl_display_get_event_loop(compositor->wl_display);
    release = wl_event_loop_add_timer(loop, releaseHeldKey, NULL);
    if (release == NULL) return -1;
    return wl_event_loop_add_fd(loop, control, WL_EVENT_READABLE, readControl, NULL) != NULL ? 0 : -1;
}
