# Zelto message catalogue: English. Every file defines the same ids.

## Relocation modes
link-only = Link only
link-only-desc = The folder stays where it is; a link to it is made in the destination.
move-files = Move
move-and-link = Move and leave a link
move-files-desc = The folder moves to the destination. Programs that knew the old place may no longer find it.
move-and-link-desc = The folder moves to the destination and a link stays in its old place, so programs still find it.
copy-verify = Copy and verify
copy-verify-desc = The folder is copied, every file is checked against the original, and only then is the original set aside.

## Undo
undo = Undo
undo-one-done = That step was undone.

## Categories
cat-work = Work
cat-game = Games
cat-dev = Development
cat-music = Music
cat-movie = Movies
cat-video = Videos
cat-photo = Photos
cat-cad = CAD
cat-utility = Utilities
cat-system = System
cat-other = Other

## Folder states
state-confirmed = Confirmed
state-candidate = Likely
state-mixed = Mixed
state-unclassified = Unclassified

## Scanning
scan-progress = Reading the folder…
scan-running = Reading…
scan-counting = { $dirs } folders · { $files } files · { $size }
scan-denied = { $count } folders could not be read.
scan-failed = This folder cannot be opened.
scan-gone = The folder you were viewing was moved, so Zelto went up one level.
scan-not-cached = This folder has no saved map yet; scan it to draw one.
scan-virtual = This folder belongs to a virtual file system of the system (such as /proc), which holds no files on a disk, so there is nothing to map.
scan-fast = Fast scan reads the whole drive index at once.
scan-fast-used = Fast scan
scan-normal = Normal scan
scan-fast-fallback = Fast scan isn't available for this drive, so it was read normally.
scan-needed = This folder hasn’t been scanned yet. Press [Scan] first.
scan-resuming = Resuming the last scan…
scan-step-read = Read
scan-step-tree = Build tree
scan-step-classify = Classify
scan-tree-running = Building the folder tree…
scan-classifying = Classifying folders: { $done } / { $total }
scan-cached = From the saved scan
scan-updated = Updated { $time }
scan-updated-tip = Changes on disk were merged into this map.
scan-network-note = This is a network drive; reading it can be slow.
scan-network-confirm = Network drives are confirmed before reading.

## AI assistant
ai-not-connected = No AI is connected. Add your own API key or a local model in Settings.
ai-placeholder = Describe what you want to tidy, e.g. "move games I haven't played in a year to the Data disk"
ai-make-plan = Make a plan
ai-settings = AI settings
ai-provider = Provider
ai-key = API key
ai-key-optional = API key (optional)
ai-key-saved = A key is saved in the system keychain.
ai-model = Model
ai-url = Server address
ai-openai = OpenAI-compatible service
ai-local = Local model (Ollama)
ai-privacy = Only folder names, sizes and dates are sent, never file contents. Your home folder is masked as {"{"}USER{"}"}.
ai-thinking = The AI is thinking…
ai-no-plan = The AI didn't suggest any changes.
ai-plan-outside = The plan points outside the allowed folders, so it was not run.
ai-failed = The AI request failed.
ai-qiv-summary = { $preset } — picked { $picked } of { $total } candidates.
ai-preset-summary = { $preset } — items: { $count }
ai-qiv-none = No preset matches that request. Pick one from the presets below.
ai-no-candidates = No folders match the conditions.
ai-refused = The AI declined this request.
ai-deepseek-compatible = DeepSeek-compatible service
ai-note-qiv = Pellomar Qiv is a judging model: it picks a preset and scores the candidates, but writes no text.
ai-note-own = Uses your own account with the provider; charges follow their prices.
ai-note-big = Handles large folder lists well.
ai-note-local = Runs on this computer; nothing leaves it.
ai-threshold = Selection threshold
ai-big-payload = Allow large requests (more folders per question)
ai-test = Test connection
ai-test-running = Testing the connection…
ai-test-ok = Connected in { $ms } ms ({ $model }).
ai-test-unauthorized = The key was rejected. Check the key and your account's balance and permissions.
ai-test-model = The model was not found. Check the model name.
ai-test-network = Could not reach the server. Check the address and your network.
ai-test-insecure = A key is never sent over plain http to another computer. Use an https address.
ai-test-rate = The provider says there are too many requests. Try again shortly.
ai-test-server = The provider's server has a problem. Try again shortly.
ai-test-format = A reply came back, but not in this provider's format. Check the address and the provider type.
ai-tools-used = The AI looked things up { $count } times: { $names }
ai-all = All drives
ai-all-tip = Plan across every scanned drive: { $drives }
ai-all-needs-drives = Read at least two drives first to plan across all of them. Open each drive from the start screen to map it.

## Plans
plan-done =
    { $count ->
        [one] Done: { $count } item tidied.
       *[other] Done: { $count } items tidied.
    }
plan-undone =
    { $count ->
        [one] Undone: { $count } step reversed.
       *[other] Undone: { $count } steps reversed.
    }
plan-title = Review the plan
plan-count = { $count } steps
plan-grouped = Steps that go to the same folder are grouped together.

## Navigation
nav-language = Language
nav-opening = Opening { $name }…
nav-opening-totals = Opening…
nav-opening-slow = Large folders take a little longer the first time.

## Theme
theme-label = Theme
theme-system = System
theme-light = Light
theme-dark = Dark

## Start screen
hero-eyebrow = Read-only disk map
hero-title = See what fills your disks, then tidy it safely
hero-lead = Zelto reads only names, sizes and dates, sorts every folder by purpose and moves nothing until you agree. Every change can be undone.
pick-drive = Choose a drive
pick-folder = Or enter a folder
map-start = Map it
map-by-cat = By purpose
map-by-dir = By folder
map-more-dirs = More folders
map-files-here = Files in this folder
drive-offline = Not connected
drive-network = Network drive
drive-size-unknown = Size unknown
purposes-title = What your folders are for
purposes-lead = Zelto sorts folders into ten purposes from the kinds of files inside them.
trust-read-title = Reads, never opens
trust-read-body = Only names, sizes, dates and kinds are read. File contents stay closed.
trust-undo-title = Every step can be undone
trust-undo-body = Each change is checked first, written to a journal and can be reversed.
trust-ai-title = AI is optional
trust-ai-body = Connect your own provider or a local model, or use Zelto without any AI.

## Workspace
ws-drives = Drives
ws-purposes = Purposes
ws-library = Library
ws-history = History
ws-total = { $total } in total · { $classified } classified
ws-settings = Settings
ws-schedules = Schedules
ws-duplicates = Duplicates
ws-holding = Holding area

## Viewers
view-map = Ring
view-treemap = Treemap
view-list = List
view-prev = Previous
view-next = Next
view-empty = Nothing to show here.
view-failed = This file can't be shown.
view-truncated = only the beginning is shown
view-zoom-in = Zoom in
view-zoom-out = Zoom out
view-zoom-fit = Fit / actual size
view-maximize = Maximize
view-restore = Restore
view-copy = Copy image
view-copied = Image copied.
view-copy-failed = The image couldn't be copied.
view-strip = Thumbnails
view-subtitle-off = No subtitles
view-subtitle-file = Choose a subtitle file…
view-subtitle-mapped = remembered
view-loop = Repeat

## Side panel
panel-evidence = Why this purpose
panel-big = Largest folders
panel-folders = { $count } folders
panel-confidence = Confidence
panel-pick = Pick a purpose on the map.
panel-none = No folders could be sorted by purpose here.
panel-all-sub = { $cats } purposes · { $count } folders
panel-unknown = This folder hasn't been read yet.

## Actions
act-open = Open
act-relocate = Relocate
act-rename = Rename
act-rescan = Scan again
act-enter = Open folder
act-up = Up one level
act-back = Back
act-forward = Forward
act-vscode = Open in VS Code
act-play = Play { $name }
act-music = Play music
act-movie = Watch
act-photos = View photos
act-import = Send to
act-sysreport = System check
act-batch-rename = Rename files
act-rescan-tip = Read this folder again from disk
act-scan-tip = Read the chosen folder
act-reclass = Correct purpose
act-share = Share file list

## Columns
col-purpose = Purpose
col-folder = Folder
col-size = Size
col-modified = Modified
col-name = Name
col-kind = Kind

## Relocate dialog
reloc-title = Relocate folder
reloc-dest = Destination
reloc-choose = Choose…
reloc-recommended = Recommended

## Check issues
issue-source-missing = The source cannot be found.
issue-destination-exists = Something with that name already exists at the destination.
issue-protected-path = This is a protected system location.
issue-cloud-synced = This folder is synced by a cloud service; moving it may upset the sync.
issue-invalid-name = The name isn't allowed on the destination.
issue-insufficient-space = There isn't enough free space at the destination.
issue-links-unsupported = The drive doesn't support links.
issue-link-to-network = A link to a network drive breaks when the drive is away.
issue-destination-inside-source = The destination is the item itself or lies inside it.
issue-outside-folder = The new place leads out of the folder being renamed.
issue-in-use = Files are in use{ $apps }. Close them and try again.

## Buttons
btn-run = Run
btn-run-all = Run all
btn-cancel = Cancel
btn-close = Close
btn-save = Save
btn-preview = Preview

## Renaming
rename-new = New name
rename-template = Naming rule
rename-template-hint = Fields in braces, e.g. {"{"}date:yyyyMMdd{"}"}, {"{"}subject?{"}"}, {"{"}seq:3{"}"}, {"{"}ext{"}"}. A "?" makes a field optional.
rename-summary = { $changed } to rename · { $unchanged } unchanged
rename-no-template = This category has no default naming rule. Type a rule yourself.
rename-bad-template = The naming rule cannot be read.
rename-preset = Naming preset
rename-preset-popular = Popular conventions
rename-preset-custom = Custom rule
rename-preset-example = Example: { $example }
rename-preset-iso-date = Date first (ISO 8601)
rename-preset-version-status = Subject, version, status
rename-preset-client-first = Client first
rename-preset-doctype-first = Document type first
rename-preset-iso19650 = ISO 19650 (construction)
rename-preset-johnny-decimal = Johnny.Decimal
rename-preset-initials = With author initials
rename-missing-field = No value found for { $field } in the rule.
rename-bad-value = Can't read '{ $value }' in { $field } as a date.
rename-empty-name = The new name came out empty.
rename-no-file-name = This path can't be renamed.
rename-too-many = Too many files share this name to number them.
rename-other = Other files
rename-ai-go = Fill in with AI
rename-ai-working = The AI is reading the file names…
rename-ai-done = The AI filled in values for { $count } files.
rename-ai-qiv = The judgment model (Pellomar Qiv) doesn't write text, so it can't suggest names. Connect another provider in Settings.
rename-ai-none = Couldn't read values from the AI's answer. Try again.
rename-ai-note = Fields written as {"{"}ai:name{"}"} are filled in by the AI from each file name.
rename-ai-no-field = The rule has no field starting with "ai:". Example: {"{"}date:yyyyMMdd{"}"}_{"{"}ai:subject{"}"}.{"{"}ext{"}"}

## AI refusals
refusal-why = Why this can't be done
refusal-yourself = You can do it yourself:
refusal-delete = Zelto never deletes files. It can move them to the holding area, and you empty it when you are sure.
refusal-system = System folders are left alone to keep the computer working.
refusal-not-found = Nothing matching that was found in { $folder }.
refusal-unsupported = That is not something Zelto can do.

## Help
help-storage = The system's storage settings can clear temporary files and caches.
help-storage-btn = Open storage settings
help-explorer = Show in the file manager
help-dups = Find duplicate copies to free more space.
help-pick = Pick a folder on the map to see what you can do with it.
help-storage-mac = The system's storage overview can show large files and caches.
help-storage-btn-mac = Open storage overview
help-title = User guide
help-this = Help on this
help-note = Note
help-tip = Tip
help-warn = Caution
help-prev = Previous
help-next = Next
help-web = Open on the web
help-search = Search the guide
help-no-match = No chapter matches your search.

## History
history-empty = Nothing has been done yet.
history-undone = Undone
history-emptied = Holding area emptied
history-via-mcp = via { $client }
history-ops = { $count } steps
history-undo-one = Undo this step
history-op-undone = Undone

## Listings
list-sec-folders = Folders
list-sec-files = Files
list-reading = Reading… { $count } files ({ $secs } s)
list-more = Showing the first { $count }.

## Filter
filter-ph = Filter by name
filter-clear = Clear filter
filter-start = From
filter-end = To
filter-start-tip = Modified on or after this date
filter-end-tip = Modified on or before this date
filter-none = Nothing matches the filter.

## Inspector
ins-title = { $name } · { $count } files
ins-loading = Loading…
ins-no-files = No files in this folder.
ins-more = and { $count } more
ins-where = Location
ins-modified = Modified
ins-created = Created
ins-attrs = Attributes
ins-readonly = Read-only
ins-hidden = Hidden
ins-codec = Codec
ins-resolution = Resolution
ins-open = Open
ins-reveal = Show in folder
ins-copy-path = Copy path
ins-copied = Path copied.

## File metadata
meta-taken = Taken
meta-camera = Camera
meta-gps = Location
meta-title = Title
meta-artist = Artist
meta-album = Album
meta-albumartist = Album artist
meta-track = Track
meta-disc = Disc
meta-genre = Genre
meta-year = Year
meta-author = Author
meta-created = Created
meta-product = Product
meta-company = Company
meta-ver = Version

## Media kinds
kind-image = Images
kind-text = Text
kind-audio = Audio
kind-video = Video
kind-subtitle = Subtitles
kind-other = Other

## Presets
preset-idle-games = Move idle games
preset-idle-games-desc = Move games you haven't played for a long time to another drive and leave a link, so launchers still start them.
preset-idle-media = Move idle films & music
preset-idle-media-desc = Move films, shows, videos and music you haven't opened for a long time to another drive.
preset-idle-dev = Move idle projects
preset-idle-dev-desc = Move development projects you haven't touched for a long time to another drive and leave a link, so tools keep working.
preset-archive-work = Archive old work
preset-archive-work-desc = Archive old work documents to another drive with a verified copy.
preset-protect-photos = Move photos safely
preset-protect-photos-desc = Move photo folders to another drive with a verified copy, because photos can't be recreated.
preset-free-space = Free up space
preset-free-space-desc = Free up a full drive by moving its largest folders to another drive, each with the method that suits its purpose.
preset-link-library = Link library
preset-link-library-desc = Build one library folder that links to every purpose folder, without moving any data.
preset-tidy-loose = Tidy loose files
preset-tidy-loose-desc = Put the files lying loose in this folder into a few new folders by file type, and group files whose names start alike.
preset-loose-what = Which files
preset-loose-all = All loose files
preset-loose-images = Images only
preset-loose-here = New folders are made inside this folder.
preset-loose-count = { $candidates } files to tidy
preset-loose-later = The number of files is counted when the plan is made.
preset-idle-days = Unused for at least (days)
preset-min-gb = Minimum size (GB)
preset-library = Library location
preset-judge = Let the judging model pick the folders
preset-candidates = { $candidates } candidate folders
tidy-shelf-images = Images
tidy-shelf-videos = Videos
tidy-shelf-music = Music
tidy-shelf-documents = Documents
tidy-shelf-design = Design
tidy-shelf-programs = Installers
tidy-shelf-archives = Archives
tidy-shelf-data = Data
tidy-shelf-other = Other

## Side list and loose files
side-all = All purposes
side-all-tip = Show every purpose on one map
loose-row = { $count } loose files
loose-open-tip = List the files lying directly in this folder

## Busy overlay
busy-plan = Making the plan…
busy-plan-note = The folders are being matched against the preset.
busy-ai = Asking the AI…
busy-ai-note = Large drives can take a minute.
busy-check = Checking the plan…
busy-check-note = Space, names and permissions are checked before anything moves.
busy-run = Working…
busy-run-note = Every step is written to the journal, so it can be undone.
busy-undo = Undoing…
busy-undo-note = Items are put back where they were.
busy-refresh = Refreshing the map…
busy-refresh-note = Only the changed folders are read again.
busy-update = Downloading the update…
busy-update-note = The installer's signature is checked before it is used.
busy-count = { $done } / { $total }
busy-elapsed = { $secs } s

## System check
sys-unsupported = The system check isn't available on this system.
sys-collecting = Collecting system information…
sys-clean = No problems found.
sys-ok = { $count } checks passed
sys-needs-admin = Some checks need administrator rights.
sys-elevate = Check again as administrator
sys-period = Events of the last { $days } days
sys-area-intrusion = Sign-ins and intrusion
sys-area-update = Updates
sys-area-protection = Protection
sys-area-config = Configuration
sys-area-startup = Startup
sys-act-open-windows-security = Open Windows Security
sys-act-open-windows-update = Open Windows Update
sys-act-open-update-troubleshooter = Open the update troubleshooter
sys-act-open-firewall = Open firewall settings
sys-act-open-event-viewer = Open Event Viewer
sys-act-open-startup-apps = Open startup apps
sys-act-open-remote-desktop-settings = Open Remote Desktop settings
sys-act-open-accounts = Open account settings
sys-act-open-storage = Open storage settings
sys-act-open-services = Open Services
sys-act-open-uac-settings = Open User Account Control settings
sys-act-open-windows-features = Open Windows features
sys-failed-logons = Many failed sign-ins
sys-failed-logons-public = Failed sign-ins from the network
sys-logon-public = Sign-ins from the network
sys-account-created = A new user account was created
sys-admin-group-added = An account was added to the administrators
sys-account-lockouts = Accounts were locked out
sys-audit-log-cleared = The security log was cleared
sys-rdp-sessions-public = Remote desktop sessions from the internet
sys-rdp-auth-public = Remote desktop sign-in attempts from the internet
sys-rdp-sessions = Remote desktop sessions
sys-service-user-path = A service runs from a user-writable folder
sys-event-log-cleared = An event log was cleared
sys-update-repeated-failure = An update keeps failing
sys-update-failures = Updates failed to install
sys-update-stale = Updates haven't been installed for a long time
sys-services-installed = New services were installed
sys-unexpected-shutdowns = The computer shut down unexpectedly
sys-malware-not-removed = Malware was found but not removed
sys-malware-detected = Malware was detected
sys-protection-turned-off = Protection was turned off
sys-antivirus-off = Antivirus is off
sys-defender-signatures-old = Virus definitions are out of date
sys-firewall-off = The firewall is off
sys-update-service-disabled = The update service is disabled
sys-update-policy-blocked = Updates are blocked by a policy
sys-update-paused = Updates are paused
sys-reboot-pending = A restart is pending
sys-low-disk-space = Little free disk space
sys-uac-disabled = User Account Control is off
sys-uac-no-prompt = Administrator actions run without asking
sys-smb1-enabled = The outdated SMB1 file sharing is on
sys-rdp-no-nla = Remote desktop accepts sign-ins without network authentication
sys-rdp-enabled = Remote desktop is on
sys-startup-script = A script starts with the system
sys-startup-temp = A program starts from a temporary folder
sys-startup-missing = A startup entry points to a missing file
sys-startup-user-writable = A startup program lies in a user-writable folder

## Music player
music-title = Music
music-close = Close player
music-now-playing = Now playing
music-paused = Paused
music-play = Play
music-pause = Pause
music-prev = Previous track
music-next = Next track
music-shuffle = Shuffle
music-repeat-off = Repeat off
music-repeat-all = Repeat all
music-repeat-one = Repeat one
music-seek = Position
music-volume = Volume
music-mute = Mute
music-unmute = Unmute
music-tracks = Tracks ({ $count })
music-empty = No tracks here.
music-mood = Mood
music-mood-analog = Analog
music-mood-midnight = Midnight
music-mood-coastal = Coastal
music-mood-nocturne = Nocturne
music-mood-aurora = Aurora
music-mood-velvet = Velvet
music-mood-studio = Studio
music-mood-ember = Ember
music-error-track = This track can't be played; skipping it.
music-error-blocked = Playback was blocked. Press play to start.
music-error-none = None of these tracks can be played.

## Scan mode
mode-label = Scan mode
mode-normal = Normal
mode-fast = Fast
mode-fast-unsupported = Fast scan isn't available for this drive.
mode-fast-armed = The next scan of this drive will be a fast scan.

## Unread maps
unknown-totals = Not read yet
unknown-side = Read the folder to see its purposes.
unknown-title = This folder hasn't been read yet
unknown-body = Scan it to see what fills it. Only names, sizes and dates are read.
unknown-body-net = This is a network folder. Reading it goes over the network and may take a while.

## Missing folders and purpose fixes
folder-missing = That folder can’t be found.
folder-fix-title = Correct this folder's purpose
folder-fix-body = What is { $name } for?
folder-fix-none = Let Zelto decide
folder-fix-auto = Automatic
folder-fix-note = Your correction is remembered for this folder and used on every scan.

## Settings
set-cache = Keep scan results for
set-cache-note = A saved scan opens at once; it is read again after this time.
set-cache-5m = 5 minutes
set-cache-1h = 1 hour
set-cache-24h = 24 hours
set-cache-7d = 7 days
set-cache-count = { $count } saved scans
set-cache-clear = Clear saved scans
set-cache-cleared = Saved scans were cleared.
set-tray = Keep running in the tray when the window is closed
set-tray-note = Schedules only run while Zelto is running.
set-oss-mpv = Video playback uses mpv (GPL/LGPL), found next to Zelto.
set-watch = Watch scanned folders for changes
set-watch-note = The map is updated when files change on disk.
set-network-title = Network drives
set-network-ask = Ask before reading a network drive
set-network-note = Reading a network drive can be slow and may wake the device that serves it.
set-tab-general = General
set-tab-ai = AI
set-tab-mcp = MCP
set-tab-about = About
set-saved = Settings saved.
set-general-lead = How Zelto reads and remembers your disks.
set-cache-title = Saved scans
set-window-title = Window
set-watch-title = Disk watch
set-ai-lead = Connect an AI with your own key, or a model on this computer.
set-about-lead = Version, data and privacy.
set-about-app = Zelto
set-about-version = Version
set-about-device = Device name
set-about-data = Data folder
set-about-privacy = Privacy
set-about-privacy-body = Zelto reads only names, sizes, dates and kinds of files. Nothing is sent anywhere unless you connect an AI or use sharing or export.
set-about-keys = Keys
set-about-keys-body = API keys and tokens are kept only in the system keychain, never in Zelto's files.
set-about-oss = Open-source software
set-about-oss-body = Zelto is built with open-source libraries; their licences come with the program.
set-exclude-title = Excluded folders
set-exclude-note = These folders are skipped by every scan.
set-exclude-add = Add folder…
set-exclude-remove = Remove
set-exclude-none = No folders are excluded.
set-exclude-saved = Exclusions saved. They apply from the next scan.

## Schedules
sched-every = Repeat
sched-none = Not scheduled
sched-daily = Every day
sched-weekly = Every week
sched-monthly = Every month
sched-save = Save schedule
sched-saved = Schedule saved.
sched-removed = Schedule removed.
sched-note = Scheduled runs happen while Zelto is running, also from the tray.
sched-empty = No schedules yet. Open a preset to schedule it.
sched-next = Next: { $when }
sched-last = Last: { $when }, { $count } items
sched-never = Not run yet
sched-run-now = Run now
sched-running = Running…
sched-remove = Remove
sched-ran = { $name }: { $count } items tidied.
sched-failed = { $name } failed
sched-night = Only at night
sched-yield-battery = Waiting: on battery
sched-yield-fullscreen = Waiting: a full-screen app is open
schedule-needs-dest = Choose a destination (or library location) first.
schedule-too-many = Too many schedules. Remove the ones you no longer use.

## Duplicates
dup-intro = Find folders and large files that exist more than once.
dup-min = Smallest file to compare
dup-find = Find duplicates
dup-again = Search again
dup-walking = Reading files: { $files } ({ $size })
dup-comparing = Comparing: { $done } / { $total }
dup-verifying = Verifying contents: { $done } / { $total }
dup-none = No duplicates found.
dup-summary = { $groups } groups · { $size } can be freed
dup-group = { $copies } copies of { $size } · { $reclaim } to free
dup-kind-folder = Folder
dup-kind-file = File
dup-keep = Keep
dup-rebuild-title = Folders that can be rebuilt
dup-rebuild-note = Tools make these again when needed (build output, caches, installed packages).
dup-move = Move to holding area ({ $size })
dup-note = Nothing is deleted: the copies go to the holding area, and you can undo it.
dup-plan-summary = Move { $count } items to the holding folder
dup-skipped = { $count } copies were skipped because their contents differ.
dup-nothing = Nothing to move.
dup-truncated = Only the largest groups are shown.
dup-overlap = The copy to keep overlaps with the ones to move.
dup-virtual-folder = This is a system folder that holds no stored files (such as /proc or /dev), so it has no copies to look for.
dup-link = Leave a link in place of each copy
dup-link-note = Programs that used a copy still find it, now pointing to the kept one.

## Holding area
hold-folder = Zelto Holding
hold-note = Items set aside by Zelto wait here until you send them to the Trash.
hold-empty = The holding area is empty.
hold-area-duplicates = Duplicate copies
hold-area-duplicates-desc = Copies moved aside by the duplicate finder.
hold-area-rebuildable = Rebuildable folders
hold-area-rebuildable-desc = Folders that tools can make again.
hold-area-originals = Originals kept after verified copies
hold-area-originals-desc = The originals of folders that were copied and verified.
hold-area-dead_links = Broken links
hold-area-dead_links-desc = Links whose target no longer exists.
hold-undoable = Undoable · { $count }
hold-undoable-tip = Sending these to the Trash ends the undo of their jobs.
hold-trash = Move to Trash
hold-trash-n = Move { $count } to Trash ({ $size })
hold-confirm-title = Move to Trash?
hold-confirm-body = { $count } items ({ $size }) go to the Trash.
hold-confirm-undo = { $count } jobs can no longer be undone afterwards.
hold-confirm-note = You can still restore them from the Trash.
hold-trash-go = Move to Trash
hold-trashing = Moving to Trash…
hold-trashed = { $count } items ({ $size }) moved to the Trash.
hold-stopped = Stopped.
hold-failed = Some items couldn't be moved to the Trash:
hold-emptied = This job's set-aside items were emptied from the holding area, so it can't be undone. Restore them from the Recycle Bin.
hold-unknown = That path is not in the holding area. Reopen the list.
hold-area-partial = Leftovers from stopped work
hold-area-partial-desc = What was set aside by steps that were stopped and rolled back.

## Tray
tray-open = Open Zelto
tray-quit = Quit
tray-tip = Zelto — scheduled cleanup is on

## Clue fixes
clue-fix-tip = Correct this clue
clue-fix-title = Correct a clue
clue-fix-body = "{ $token }" counts towards { $cat }. Where should it count?
clue-fix-to = Count it towards
clue-fix-drop = Ignore this clue
clue-fix-note = Corrections apply to every scan and can be removed in Rules.
clue-fix-body-kind = Files of the kind "{ $token }" count towards { $cat }. Where should they count?
clue-fix-body-path = The path pattern "{ $token }" counts towards { $cat }. Where should it count?

## Rules
rules-title = Purpose rules
rules-note = Your own purposes and corrections come before the built-in ones.
rules-custom = Your purposes
rules-custom-empty = No purposes of your own yet.
rules-new-cat = Add purpose
rules-new-name = Name
rules-keywords = Keywords
rules-keywords-ph = e.g. invoice, receipt, tax
rules-folders = Corrected folders
rules-folders-empty = No corrected folders.
rules-clues = Corrected clues
rules-clues-empty = No corrected clues.
rules-drop = ignored
rules-remove = Remove
rules-saved = Rules saved.
rules-too-many = You can create up to 12 categories.
rules-bad-name = Enter a category name.
rules-unknown-category = A rule points to a category that doesn't exist.

## Video playback
play-mpv = Play in the Zelto player
play-mpv-opened = Playing in the Zelto player.
play-no-library = The Zelto player (mpv) isn't installed. Open it with the default program.
play-failed = The Zelto player couldn't open this file either.
play-bad-request = The file to play couldn't be found.

## Material exchange
share-title = Material exchange
share-intro = Announce what a folder holds and find people who offer or look for the same material. Only the file list is posted, never the files.
share-tab-browse = Browse
share-tab-post = Post
share-tab-mine = My posts
share-mock = Test mode: posts stay on this computer.
share-kind-all = All
share-kind-offer = Offering
share-kind-want = Looking for
share-kind-offer-desc = I have this material and can share it.
share-kind-want-desc = I'm looking for this material.
share-search = Search posts
share-lang-all = All languages
share-cat-all = All purposes
share-empty = No posts yet.
share-loading = Loading posts…
share-more = Show more
share-retry = Try again
share-back = Back to the list
share-folder-line = { $name } · { $count } files · { $size }
share-files = { $count } files · { $size }
share-file-more = and { $count } more files
share-mine-badge = Mine
share-folder = Folder offered
share-folder-want = Folder wanted
share-f-contacts = Contacts
share-copy = Copy
share-copied = Copied.
share-open-link = Open link
share-contact-safety = Be careful with strangers: never send money or passwords, and check what you receive.
share-report = Report
share-report-reason = Reason
share-report-copyright = Copyright infringement
share-report-spam = Spam or advertising
share-report-privacy = Personal information
share-report-abuse = Abuse or harassment
share-report-other = Something else
share-report-detail = Details
share-report-send = Send report
share-reported = Thank you. The report was sent.
share-pick = Choose a folder
share-collect = Read file list
share-collect-again = Read again
share-collect-note = Names, sizes and fingerprints of the files are collected; the files themselves stay here.
share-listing = Listing files: { $files }
share-hashing = Fingerprinting: { $done } / { $total } ({ $files } files)
share-preview-title = What will be posted
share-preview-first = First files of the list
share-preview-note = Check that no file name reveals something private.
share-truncated = Only the first { $count } files are posted.
share-skipped = Some files couldn't be read and were left out.
share-left-out = Left out because the exchange doesn’t accept their names (with “:”, “\” or control characters): { $names }
share-about = About this post
share-f-title = Title
share-f-note = Description
share-note-offer = What you offer, in what condition, and how to get it.
share-note-want = What you are looking for and why.
share-f-tags = Tags
share-tags-example = e.g. lectures, 2023, physics
share-f-category = Purpose
share-cat-none = No purpose
share-who = Who you are
share-f-nickname = Nickname
share-nick-new = New nickname
share-nick-hint = A letter, then 2 to 23 letters, digits, "_" or "-".
share-contact-add = Add contact
share-contact-remove = Remove contact
share-contact-method = Contact method
share-contact-hint = Up to four ways to reach you. They are shown publicly.
share-contact-guide = How to make a contact link:
share-legal-title = Before you post
share-legal = Post only material you may share. You are responsible for your post and the contacts you give.
share-legal-agree = I understand and agree
share-submit = Post
share-posting = Posting…
share-need-folder = Choose a folder and read its file list.
share-need-title = Enter a title.
share-need-contact = Add at least one contact.
share-need-agree = Tick the box to agree.
share-posted = Posted.
share-posted-url = Address of your post:
share-not-kept = Posts made elsewhere can't be taken down here.
share-mine-empty = You haven't posted anything yet.
share-mine-note = Posts made from this computer can be taken down here.
share-view = View
share-delete = Take down
share-delete-confirm = Take this post down? This can't be undone.
share-deleted = The post was taken down.
share-new = New post
share-invalid = Please check what you entered
share-code-empty = This field is empty.
share-code-too-long = This is too long.
share-code-too-many = There are too many entries.
share-code-format = This isn't in the right form.
share-code-required = This field is required.
share-code-hash = A file fingerprint is not valid.
share-code-url-scheme = Links must start with https://.
share-code-url-domain = Links to this site aren't allowed.
share-code-phone = Phone numbers can't be posted.
share-network = Couldn't reach the Veskaro exchange service. Check your internet connection.
share-rejected = The server refused the request.
share-not-found = Post not found. It may have been taken down.
share-rate-limited = Too many requests. Please try again shortly.
share-bad-response = Couldn't read the server's response.
share-cancelled = Metadata building stopped.
share-collect-failed = Couldn't read the folder.
share-not-mine = This post wasn't made on this PC, so it can't be taken down here.
share-bad-link = This link can't be opened.

## Export to Notion and Miro
export-title-notion = Send to Notion
export-title-miro = Send to Miro
export-intro = Folder sent from Zelto
export-token = Access token
export-token-saved = A token is saved in the system keychain.
export-token-change = Change token
export-token-help-notion = Create an internal connection at notion.so/my-integrations and paste its secret here.
export-token-help-miro = Create an access token in your Miro developer settings and paste it here.
export-place-notion = Notion page link
export-place-miro = Miro board link (empty for a new board)
export-note = Files are sent from this computer straight to the service; Zelto keeps no copy.
export-plan = Review what is sent
export-page-title = Page title
export-board-title = Board name
export-counts = { $upload } files to upload · { $inline } to show inline · { $size }
export-skipped = { $count } files are skipped:
export-skip-too_large = too large
export-skip-unsupported = unsupported type
export-skip-too_many = too many files
export-skip-empty = empty
export-skip-online_only = only online
export-skip-unreadable = unreadable
export-action-inline = to show inline
export-action-upload = to upload
export-more = and { $count } more files
export-send = Send
export-sending = Sending: { $done } / { $total }
export-stopping = Stopping…
export-done = Sent: { $uploaded } uploaded, { $inlined } inline.
export-failed-some = { $count } files couldn't be sent:
export-open = Open
export-unauthorized = The token is missing or was rejected. Enter it again.
export-parent-not-shared = That page or board wasn't found. Check the link, and share the page with the connection if you use one.
export-rate-limited = Too many requests. Try again in a moment.
export-too-many-boards = You've hit the Miro free plan's board limit. Enter an existing board's link to send there.
export-bad-target = That page or board link isn't recognized.
export-network = Couldn't reach the service.
export-api = The service rejected the request.
export-io = Couldn't read files in the folder.
export-cancelled = Sending stopped. What was already uploaded stays on the page or board.

## Network confirmation
net-confirm-title = Read a network drive?
net-confirm-body = { $path } is on the network. Reading it can take a while.
net-confirm-ok = Read it
net-confirm-never = Don't ask again

## Evidence: kinds of files
mix-video = Video
mix-subtitle = Subtitles
mix-audio = Audio
mix-playlist = Playlists
mix-image = Images
mix-raw = RAW photos
mix-document = Documents
mix-text = Text
mix-design = Design files
mix-code = Source code
mix-web = Web files
mix-config = Settings files
mix-database = Databases
mix-exe = Programs
mix-installer = Installers
mix-archive = Archives
mix-gamedata = Game data
mix-cad = CAD drawings
mix-model3d = 3D models
mix-font = Fonts
mix-vdisk = Disk images

## MCP server
mcp-intro = Let AI clients such as Claude or VS Code read your disk map and propose plans through the Model Context Protocol.
mcp-server = Server
mcp-enable = Run the MCP server
mcp-port = Port
mcp-apply = Apply
mcp-port-note = Only programs on this computer can connect.
mcp-state-on = Running at { $url }
mcp-state-off = Stopped
mcp-state-error = Couldn't start: { $why }
mcp-started = The MCP server is running.
mcp-stopped = The MCP server stopped.
mcp-token = Access token
mcp-token-none = No token yet.
mcp-token-note = Clients must send this token. Keep it private.
mcp-token-show = Show
mcp-token-hide = Hide
mcp-token-copy = Copy token
mcp-token-new = New token
mcp-token-copied = Token copied.
mcp-token-new-confirm = Make a new token? Clients using the old one must be set up again.
mcp-token-renewed = A new token was made.
mcp-how = How to connect
mcp-how-claude-code = Claude Code
mcp-how-vscode = VS Code
mcp-how-cursor = Cursor
mcp-how-desktop = Claude Desktop
mcp-how-http = Other (HTTP)
mcp-how-claude-code-note = Run this in a terminal:
mcp-how-claude-code-http = Or connect over HTTP:
mcp-how-vscode-note = Add this to .vscode/mcp.json:
mcp-how-cursor-note = Add this to ~/.cursor/mcp.json:
mcp-how-desktop-note = Add this to the Claude Desktop configuration file:
mcp-how-http-note = Any client that speaks MCP over HTTP can use this address and header:
mcp-copy = Copy
mcp-copy-token = Copy with token
mcp-copy-failed = Couldn't copy to the clipboard.
mcp-copied = Copied.
mcp-ask = Then ask, for example:
mcp-ask-example = "Which folders in my home folder are games I haven't played in a year? Show me a plan to move them to /media/me/Data."
mcp-tools = What clients can do
mcp-tool-zelto_status = See Zelto's status and the scanned drives
mcp-tool-scan_folder = Scan a folder
mcp-tool-find_folders = Find folders by purpose, name, size or age
mcp-tool-list_folder = List a folder's contents
mcp-tool-preview_plan = Check a plan before it runs
mcp-tool-run_plan = Run a plan
mcp-tool-history = Read the work history
mcp-tool-undo_plan = Undo a plan
mcp-safety = Safety
mcp-safe-local = Only programs on this computer can connect.
mcp-safe-token = Every request needs the access token.
mcp-safe-scope = Plans can only touch scanned folders, never system folders.
mcp-safe-undo = Every plan run by a client appears in History and can be undone.
mcp-log = Activity
mcp-log-empty = No activity yet.
mcp-ran = { $client } tidied { $count } items: { $summary }
mcp-undone = { $client } undid { $count } steps.
mcp-port-invalid = The port must be a number between 1024 and 65535.

## System check facts
fact-source = Source
fact-account = Account
fact-by = By
fact-service = Service
fact-days = Days
fact-state = State
fact-role = Role
fact-error = Error code
fact-update = Update
fact-until = Until
fact-total-gb = Total (GB)
fact-threat = Threat
fact-store-apps = Store apps
fact-profile = Network profile
fact-policy = Policy
fact-path = Path
fact-member = Member
fact-marker = Marker
fact-logon-type = Sign-in type
fact-log = Log
fact-kind = Kind
fact-handled = Handled
fact-free-gb = Free (GB)
fact-entry = Entry
fact-days-left = Days left
fact-cause = Cause
fact-bugcheck = Stop code
fact-at-least = At least
fact-peak-10min = Most in 10 minutes
fact-state-poor = Poor
fact-state-snoozed = Snoozed
fact-state-realtime-off = Real-time protection off
fact-cause-policy = Set by a policy
fact-role-server = Server
fact-role-client = Client
fact-at-least-true = Yes, possibly more
fact-profile-domain = Domain
fact-profile-private = Private
fact-profile-public = Public

## Recovery
recover-title = Unfinished work found
recover-body = Zelto stopped in the middle of a job last time. { $count } steps were affected.
recover-state-not-started = Not started
recover-state-partial = Stopped midway
recover-state-finished = Finished
recover-note = Nothing is lost: each step can be rolled back or kept as it is.
recover-rollback = Roll back
recover-keep = Keep as it is
recover-later = Decide later
recover-done = Recovered: { $kept } kept, { $back } rolled back.
recover-failed = Recovery failed: { $detail }

## Updates
update-available = Zelto { $version } is available.
update-get = Get the update
update-latest = You have the latest version.
update-check = Check for updates
update-failed = Couldn't check for updates.
update-checked = Last checked { $time }
update-install = Install update
update-ready-title = Update ready
update-ready-body = Zelto { $version } is downloaded and ready to install.
update-ready-signed = Signature verified · { $size }
update-later = Later
update-restart = Install and restart
update-busy = Install after the current tidy-up or scan finishes.
update-bad-signature = The downloaded installer's signature didn't match, so it wasn't installed.

## Other
app-title = Zelto
disk-map = Disk map
quick-open = Quick actions
ask-ai = Ask the AI
category-summary =
    { $count ->
        [one] { $count } folder
       *[other] { $count } folders
    }
sample-data = Sample map
back-home = Back to start
footer-privacy = Zelto reads only names, sizes and dates. Nothing leaves your computer unless you ask.
check-pass = Everything checks out.
err-generic = The task could not be completed.
sort-tip = Click to sort
treemap-hint = Click a block to select it, click again to open it.
size-of-total = { $part } of { $total }
files-empty = No files.
work-import-hint = The folder opens next to the service, so you can drag its files in.
game-no-launcher = No game to launch was found in this folder.
open-default = Open with default app
movie-unsupported = This video format can't be played here.
presets-title = Presets
op-replace-link = Replace with link
watch-changed = Files changed on disk.
home-last = Last map: { $folder } · { $time }
