/*
 * Maps a file name and size to a Kind and sums files and bytes per kind. The extension table is
 * turned at compile time into an index sorted by length and then by letters, so a bad table stops
 * the build and nothing is set up at run time. A call to of() checks a few whole names, cuts out
 * the last extension, folds it to lower case and hands it to lookup(), which searches just the
 * words of that length. Mix keeps one running total per kind; its sums stop at the type's maximum
 * instead of wrapping.
 */
#include "zelto_scan/kind.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zelto_scan::kind {
namespace {

struct KindExtensions {
  Kind kind;
  std::string_view extensions;  // lower case, separated by single spaces
};

// ts, mts and vhd are missing on purpose: their kind depends on the size.
constexpr KindExtensions kTable[] = {
    {Kind::info, "crc desktop diz lnk log md5 nfo par2 sfv sha1 sha256 sha512 torrent url webloc"},
    {Kind::video,
     "3g2 3gp asf avi divx dv f4v flv insv lrv m2t m2ts m4v mkv mov mp4 mpeg mpg ogv rm rmvb vob "
     "webm wmv"},
    {Kind::subtitle, "ass dfxp idx sami smi srt ssa sub sup ttml usf vtt"},
    {Kind::audio,
     "aac ac3 aif aifc aiff alac als ape aup3 cpr dff dsf dts flac flp m4a mid midi mka mp3 mpc "
     "oga ogg opus ptx rpp tta wav wma wv"},
    {Kind::playlist, "cue m3u m3u8 pls wpl xspf"},
    {Kind::image, "avif bmp gif heic heif jfif jpe jpeg jpg jxl png tif tiff webp"},
    {Kind::raw,
     "3fr arw cr2 cr3 crw dng erf iiq kdc lrcat mrw nef nrw orf pef raf rw2 sr2 srf srw x3f xmp"},
    {Kind::document,
     "azw azw3 cbr cbz cell csv djvu doc docm docx dot dotx eml epub hwp hwpx hwt key mobi mpp "
     "msg numbers odg odp ods odt one oxps pages pdf pot potx pps ppsx ppt pptm pptx pub rtf show "
     "tsv vsd vsdx xls xlsb xlsm xlsx xlt xltx xps"},
    {Kind::text, "adoc markdown md org rst tex txt"},
    {Kind::design,
     "afdesign afphoto afpub ai cdr clip eps fig idml indd kra procreate psb psd sketch xcf xd"},
    {Kind::code,
     "c d h m r s v ahk asm astro au3 bash bat blade cc cjs clj cljs cmake cmd cpp cs csproj cts "
     "cxx dart dpr ejs elm erb erl ex exs f90 fish for fs fsproj go gradle graphql groovy hbs hh "
     "hpp hs hxx inl ipynb java jl js jsx kt kts lua mjs mk ml mli mm nim pas pbxproj php pl pm "
     "proto ps1 psm1 pug py pyw rb rs scala sh sln sol sv svelte swift tsx twig vb vbproj vcxproj "
     "vhdl vue xcodeproj zig zsh"},
    {Kind::web, "css htm html less map sass scss styl svg wasm xhtml"},
    {Kind::config,
     "cfg conf config editorconfig env ini json json5 jsonc lock manifest plist properties props "
     "resx targets toml xml xsd xsl yaml yml"},
    {Kind::database,
     "accdb db db3 dbf dump feather frm ibd ldb mdb myd myi parquet realm sql sqlite sqlite3"},
    {Kind::exe,
     "appimage ax com cpl dll drv dylib efi elf exe jar mui node ocx pyd scr so sys winmd"},
    {Kind::installer,
     "apk apks appx appxbundle cab deb dmg esd flatpak img ipa iso mdf mds mpkg msi msix "
     "msixbundle msp msu nrg pkg rpm snap toast udf wim xapk"},
    {Kind::archive,
     "z 7z alz arj bz2 egg gz lz lz4 lzh lzma rar sit sitx tar tbz2 tgz txz xz zip zipx zst"},
    {Kind::gamedata,
     "acb acf arc assets awb ba2 bfdb big bik bk2 bnk bsa bundle cas casc cpk dat dds esl esm esp "
     "forge fsb gcf ktx mpq mtf nif pak pck pkz redscripts resource ress rgssad rpa rpf rvdata2 "
     "sav sb toc uasset ucas umap unity3d upk usm utoc vdf vpk w3speech w3strings wad wem xnb"},
    {Kind::cad,
     "3dm 3mf catdrawing catpart catproduct ctb dft dgn dwf dwfx dwg dwt dxf f3d f3z gcode iam "
     "idw ifc iges igs ipn ipt jt neu nwc nwd nwf par prt psm rfa rte rvt sat skp sldasm slddrw "
     "sldprt stb step stl stp x_b x_t"},
    {Kind::model3d,
     "3ds abc blend c4d dae fbx glb gltf lwo ma max mb obj ply spp usd usda usdz vrm zpr ztl"},
    {Kind::font, "fon otf pfb pfm ttc ttf woff woff2"},
    {Kind::vdisk, "avhdx hdd nvram ova ovf qcow qcow2 vdi vhdx vmdk vmem vmsn vmss"},
};

// Longest extension the index can hold, as in "editorconfig" with its 12 letters. It also sizes
// the buffer in of(), which answers other for anything longer.
constexpr std::size_t kMaxExtension = 12;

// The unused tail of ext stays zero, so two entries of equal length can be compared as whole
// arrays.
struct Entry {
  std::array<char, kMaxExtension> ext{};
  std::uint8_t len = 0;
  Kind kind = Kind::other;
};

// Length comes first so that words of one length form one unbroken run, which lookup() needs. The
// kind is left out on purpose: the same word in two rows compares equal, and build_index() can
// spot it.
constexpr bool entry_less(const Entry& a, const Entry& b) {
  if (a.len != b.len) return a.len < b.len;
  return a.ext < b.ext;
}

// Calls f(word) for each space-separated word.
template <class F>
constexpr void each_word(std::string_view list, F&& f) {
  // Two spaces in a row, or one at the start, produce an empty word, which build_index() rejects;
  // a single trailing space produces nothing.
  std::size_t i = 0;
  while (i < list.size()) {
    std::size_t end = list.find(' ', i);
    if (end == std::string_view::npos) end = list.size();
    f(list.substr(i, end - i));
    i = end + 1;
  }
}

// Splits the table with the same each_word() that build_index() uses, so the array sized from this
// count is filled exactly.
consteval std::size_t count_entries() {
  std::size_t n = 0;
  for (const auto& row : kTable) each_word(row.extensions, [&](std::string_view) { ++n; });
  return n;
}

constexpr std::size_t kEntryCount = count_entries();

struct Index {
  std::array<Entry, kEntryCount> entries{};
  // Two slots more than the longest length, so that start[len + 1] still exists for len = 12 and
  // marks the end of the last run.
  std::array<std::size_t, kMaxExtension + 2>
      start{};                        // entries of length L: [start[L], start[L+1])
  std::array<Kind, 24> one_letter{};  // 'c' .. 'z'
  bool well_formed = true;
};

consteval Index build_index() {
  Index ix;
  std::size_t n = 0;
  for (const auto& row : kTable) {
    each_word(row.extensions, [&](std::string_view w) {
      Entry e;
      // An overlong word is only flagged and its copy cut at 12 letters, so the evaluation goes on
      // and the static_assert below can report it.
      if (w.empty() || w.size() > kMaxExtension) ix.well_formed = false;
      for (std::size_t i = 0; i < w.size() && i < kMaxExtension; ++i) e.ext[i] = w[i];
      e.len = static_cast<std::uint8_t>(w.size());
      e.kind = row.kind;
      ix.entries[n++] = e;
    });
  }
  std::sort(ix.entries.begin(), ix.entries.end(), entry_less);
  // After sorting, equal words are neighbours, so one pass over adjacent pairs finds a repeat
  // anywhere in the table.
  for (std::size_t i = 1; i < ix.entries.size(); ++i) {
    if (!entry_less(ix.entries[i - 1], ix.entries[i])) ix.well_formed = false;  // repeated
  }
  // start[len] is the first entry at least len long. With the eight one-letter words, start[1] is
  // 0 and start[2] is 8; a length without words gets two equal bounds, an empty run.
  for (std::size_t len = 0; len <= kMaxExtension + 1; ++len) {
    std::size_t s = 0;
    while (s < ix.entries.size() && ix.entries[s].len < len) ++s;
    ix.start[len] = s;
  }
  for (auto& k : ix.one_letter) k = Kind::other;
  // One-letter words are copied into a direct array. The range check keeps c - 'c' a valid index,
  // so adding "a" or "b" to the table would fail the build until the array and lookup() are
  // widened.
  for (std::size_t i = ix.start[1]; i < ix.start[2]; ++i) {
    char c = ix.entries[i].ext[0];
    if (c < 'c' || c > 'z') {
      ix.well_formed = false;
      continue;
    }
    ix.one_letter[static_cast<std::size_t>(c - 'c')] = ix.entries[i].kind;
  }
  return ix;
}

constexpr Index kIndex = build_index();
static_assert(kIndex.well_formed, "extension table has a repeated, empty or overlong entry");
// With ts, mts and vhd the table names 553 extensions.
static_assert(kEntryCount + 3 == 553);

// Folds ASCII capitals in name only; lower must already be in lower case or it can never match.
constexpr bool equals_folded(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Names decided as a whole, before their extension is looked at: by extension alone "Thumbs.db"
// would be a database and "desktop.ini" a config file. The length test spares other names the
// comparison, so a new name needs a branch for its own length.
bool is_special_name(std::string_view name) {
  if (name.size() == 9) return equals_folded(name, "thumbs.db") || equals_folded(name, ".ds_store");
  if (name.size() == 11) {
    return equals_folded(name, "desktop.ini") || equals_folded(name, "ehthumbs.db");
  }
  return false;
}

// Expects ext folded to ASCII lower case and len from 1 to 12, as of() ensures; a larger len would
// read past the end of start.
Kind lookup(const char* ext, std::size_t len, std::uint64_t size) {
  if (len == 1) {
    char c = ext[0];
    if (c < 'c' || c > 'z') return Kind::other;
    return kIndex.one_letter[static_cast<std::size_t>(c - 'c')];
  }
  constexpr std::uint64_t kMiB = 1048576;
  // These three are absent from the table and have to be settled before the search, which would
  // answer other. The limit itself belongs to the larger side: a "ts" of 1048575 bytes is code,
  // one of 1048576 is video.
  if (len == 2 && std::memcmp(ext, "ts", 2) == 0) return size < kMiB ? Kind::code : Kind::video;
  if (len == 3) {
    if (std::memcmp(ext, "mts", 3) == 0) return size < kMiB ? Kind::code : Kind::video;
    if (std::memcmp(ext, "vhd", 3) == 0) return size < 64 * kMiB ? Kind::code : Kind::vdisk;
  }
  // Binary search within the run of this length. Comparing len bytes is enough since the words
  // there are equally long, and for ASCII it gives the same order as entry_less().
  const Entry* lo = kIndex.entries.data() + kIndex.start[len];
  const Entry* hi = kIndex.entries.data() + kIndex.start[len + 1];
  while (lo < hi) {
    const Entry* mid = lo + (hi - lo) / 2;
    int c = std::memcmp(mid->ext.data(), ext, len);
    if (c == 0) return mid->kind;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return Kind::other;
}

// The builtin reports whether the sum wrapped; the result then stays at the maximum, so 4294967295
// + 1 is still 4294967295.
std::uint32_t add_sat(std::uint32_t a, std::uint32_t b) {
  std::uint32_t r;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint32_t>::max() : r;
}

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

}  // namespace

// The range check comes before the cast, so a number read from outside never becomes a Kind
// without a name.
std::optional<Kind> from_number(std::uint32_t n) {
  if (n >= kKindCount) return std::nullopt;
  return static_cast<Kind>(n);
}

// Exact, case-sensitive match. The position in kKindNames is taken as the kind's number, so the
// names must stay in the order of the enum.
std::optional<Kind> from_name(std::string_view text) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == text) return static_cast<Kind>(i);
  }
  return std::nullopt;
}

Kind of(std::string_view file_name, std::uint64_t size) {
  if (is_special_name(file_name)) return Kind::info;
  // Leading dots mark a hidden file, not an extension: ".bashrc" becomes "bashrc", has no dot left
  // and is other, while ".a.zip" is still an archive. A name of dots alone is other too.
  std::size_t first = file_name.find_first_not_of('.');
  if (first == std::string_view::npos) return Kind::other;
  std::string_view rest = file_name.substr(first);
  // Only the part after the last dot counts, so "a.tar.gz" is looked up as "gz".
  std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) return Kind::other;
  std::string_view ext = rest.substr(dot + 1);
  // Covers a name ending in a dot, and keeps the writes to folded and the index into start within
  // bounds.
  if (ext.empty() || ext.size() > kMaxExtension) return Kind::other;
  char folded[kMaxExtension];
  for (std::size_t i = 0; i < ext.size(); ++i) {
    auto c = static_cast<unsigned char>(ext[i]);
    // The table is plain ASCII, so a byte from 0x80 up cannot match.
    if (c >= 0x80) return Kind::other;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    folded[i] = static_cast<char>(c);
  }
  return lookup(folded, ext.size(), size);
}

void Mix::add(Kind k, std::uint64_t size) {
  add_stat(k, 1, size);
}

// A linear search keeps at most one entry per kind, in the order the kinds were first added.
void Mix::add_stat(Kind k, std::uint32_t files, std::uint64_t bytes) {
  for (auto& e : entries_) {
    if (e.kind == k) {
      e.files = add_sat(e.files, files);
      e.bytes = add_sat(e.bytes, bytes);
      return;
    }
  }
  entries_.push_back(KindStat{k, files, bytes});
}

void Mix::merge(const Mix& other) {
  for (const auto& e : other.entries_) {
    // An entry without files would otherwise add a kind that no file has.
    if (e.files == 0) continue;
    add_stat(e.kind, e.files, e.bytes);
  }
}

// Accepts unchecked numbers: unknown kinds and entries with zero files are dropped along with
// their bytes, and repeated kinds are summed. Two entries of one kind with 1 file of 10 bytes and
// 2 files of 20 bytes become 3 files and 30 bytes.
Mix Mix::from_raw(std::span<const RawKindStat> raw) {
  Mix m;
  for (const auto& r : raw) {
    auto k = from_number(r.kind);
    if (!k || r.files == 0) continue;
    m.add_stat(*k, r.files, r.bytes);
  }
  return m;
}

}  // namespace zelto_scan::kind
