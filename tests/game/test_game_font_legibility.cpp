// The game's fonts read as the words they write: texts of every language
// file a font shows are drawn with the font's glyphs as the game draws them
// (each at its pen plus its offset, the pen moved by its shift), at the
// game's scale on a 1920 x 1080 display, and read back by the system's OCR
// program. The pictures and what was read are kept beside this program
// (legibility/<font>-<language>.png and .txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/datafile/PngImage.h"
#include "tools/gamedata/GameData.h"
#include "tools/gamedata/Manifest.h"

namespace font_legibility {

constexpr int32_t kScale = 4;  // 480 x 270 shown on 1920 x 1080
constexpr size_t kTextsPerLanguage = 40;
constexpr size_t kLongestText = 64;  // in characters: a line the OCR program takes whole

// The OCR program's language for each of the game's language files.
const std::map<std::string, std::string> kOcrLanguage = {
    {"en.txt", "eng"}, {"ru.txt", "rus"}, {"de.txt", "deu"}, {"tr.txt", "tur"},     {"pt-br.txt", "por"},
    {"pl.txt", "pol"}, {"es.txt", "spa"}, {"fr.txt", "fra"}, {"jp.txt", "jpn"},     {"ko.txt", "kor"},
    {"zh-hans.txt", "chi_sim"}};

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k) c = (c << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out += c;
        i += size_t(extra) + 1;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The texts of a language file, one "key": "text" a line, escapes decoded,
// in the file's order; texts that break their line are left out (a line of
// the picture is a line of the game).
std::vector<std::u32string> Texts(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::u32string> texts;
    for (std::string line; std::getline(file, line);) {
        const size_t colon = line.find("\": \"");
        if (colon == std::string::npos) continue;
        const size_t end = line.rfind('"');
        if (end <= colon + 3) continue;
        const std::string raw = line.substr(colon + 4, end - colon - 4);
        std::u32string text;
        bool broken = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 >= raw.size()) {
                const size_t start = i;
                while (i + 1 < raw.size() && (uint8_t(raw[i + 1]) & 0xC0) == 0x80) ++i;
                text += Decode(raw.substr(start, i - start + 1));
            } else if (raw[i + 1] == 'u' && i + 5 < raw.size()) {
                text += char32_t(std::stoul(raw.substr(i + 2, 4), nullptr, 16));
                i += 5;
            } else {
                broken = broken || raw[i + 1] == 'n';
                text += char32_t(raw[i + 1]);
                ++i;
            }
        }
        if (!broken && text.find(U'#') == std::u32string::npos) texts.push_back(text);
    }
    return texts;
}

// Texts spread evenly over the file, each a line the OCR program can read
// whole: not too long, with letters in it (a lone number is no word).
std::vector<std::u32string> Sample(const std::vector<std::u32string>& all) {
    std::vector<std::u32string> fit;
    for (const std::u32string& t : all) {
        const bool letters = std::any_of(t.begin(), t.end(), [](char32_t c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
        });
        if (letters && t.size() >= 3 && t.size() <= kLongestText) fit.push_back(t);
    }
    std::vector<std::u32string> out;
    const size_t step = std::max<size_t>(1, fit.size() / kTextsPerLanguage);
    for (size_t i = 0; i < fit.size() && out.size() < kTextsPerLanguage; i += step) out.push_back(fit[i]);
    return out;
}

const FontGlyphDesc* Glyph(const FontDesc& f, char32_t c) {
    for (const FontGlyphDesc& g : f.glyphs)
        if (g.character == c) return &g;
    return nullptr;
}

// The lines drawn dark on light, as the game draws them, each line a font line
// and a half apart so the OCR program sees them apart.
Picture Draw(const RenderedFont& f, const std::vector<std::u32string>& lines) {
    const int32_t lineHeight = f.font.glyphs.empty() ? 8 : f.font.glyphs.front().height;
    int32_t widest = 0;
    for (const std::u32string& l : lines) {
        int32_t w = 0;
        for (const char32_t c : l)
            if (const FontGlyphDesc* g = Glyph(f.font, c)) w += g->shift;
        widest = std::max(widest, w);
    }
    const int32_t pitch = lineHeight * 3 / 2, margin = 8;
    Picture pic((widest + 2 * margin) * kScale, (int32_t(lines.size()) * pitch + 2 * margin) * kScale);
    std::fill(pic.rgba.begin(), pic.rgba.end(), uint8_t(255));
    for (size_t n = 0; n < lines.size(); ++n) {
        int32_t pen = margin;
        const int32_t top = margin + int32_t(n) * pitch;
        for (const char32_t c : lines[n]) {
            const FontGlyphDesc* g = Glyph(f.font, c);
            if (!g) continue;
            for (int32_t y = 0; y < g->height; ++y)
                for (int32_t x = 0; x < g->width; ++x) {
                    if (f.sheet.Alpha(g->x + x, g->y + y) == 0) continue;
                    for (int32_t sy = 0; sy < kScale; ++sy)
                        for (int32_t sx = 0; sx < kScale; ++sx)
                            pic.Set((pen + g->offset + x) * kScale + sx, (top + y) * kScale + sy, 0x000000);
                }
            pen += g->shift;
        }
    }
    return pic;
}

std::u32string Squeeze(const std::u32string& s) {
    std::u32string out;
    for (const char32_t c : s) {
        const bool space = c == U' ' || c == U'\t' || c == 0x3000;
        if (space && (out.empty() || out.back() == U' ')) continue;
        out += space ? U' ' : c;
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return out;
}

size_t Distance(const std::u32string& a, const std::u32string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::vector<std::u32string> Words(const std::u32string& line) {
    std::vector<std::u32string> words;
    std::u32string w;
    for (const char32_t c : line + U" ") {
        if (c != U' ') {
            w += c;
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

struct Reading {
    std::string font, language;
    size_t characters = 0, wrong = 0;
    std::vector<std::string> failed;  // words not read back as written
    std::vector<std::string> misread;  // "written -> read" for each line read otherwise
    std::string error;
};

// Each written line against the read line most like it: the characters
// counted wrong, and the written words the reading lacks.
// Chinese, Japanese and Korean lines are compared without their spaces, which
// the OCR program puts between characters as it likes.
void Compare(const std::vector<std::u32string>& written, const std::string& read, bool cjk, Reading* r) {
    auto normal = [cjk](const std::u32string& s) {
        std::u32string out = Squeeze(s);
        if (cjk) out.erase(std::remove(out.begin(), out.end(), U' '), out.end());
        return out;
    };
    std::vector<std::u32string> got;
    std::istringstream in(read);
    for (std::string line; std::getline(in, line);) {
        const std::u32string l = normal(Decode(line));
        if (!l.empty()) got.push_back(l);
    }
    for (size_t n = 0; n < written.size(); ++n) {
        const std::u32string want = normal(written[n]);
        size_t best = want.size();
        const std::u32string* match = nullptr;
        // The line in its place first: the OCR program keeps the order.
        for (size_t k = 0; k < got.size(); ++k) {
            const size_t d = Distance(want, got[k]);
            if (d < best || (d == best && match == nullptr)) {
                best = d;
                match = &got[k];
            }
        }
        r->characters += want.size();
        r->wrong += best;
        if (best > 0) r->misread.push_back(Encode(want) + " -> " + (match ? Encode(*match) : std::string()));
        const std::vector<std::u32string> seen = match ? Words(*match) : std::vector<std::u32string>{};
        for (const std::u32string& w : Words(want))
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) r->failed.push_back(Encode(w));
    }
}

std::string OutputDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::temp_directory_path() : exe.parent_path()).string() + "/legibility";
}

bool HaveOcr() { return std::system("tesseract --version >/dev/null 2>&1") == 0; }

bool IsCjk(const std::string& langFile) { return langFile == "jp.txt" || langFile == "ko.txt" || langFile == "zh-hans.txt"; }

// One font in one language: drawn, saved, read back by the OCR program.
void Read(const RenderedFont& f, const std::string& langFile, const std::string& dir, Reading* r) {
    r->font = f.font.name;
    r->language = langFile;
    const std::vector<std::u32string> lines = Sample(Texts(std::string(GAME_LANG_DIR) + "/" + langFile));
    if (lines.empty()) {
        r->error = "no texts";
        return;
    }
    const Picture pic = Draw(f, lines);
    std::vector<uint8_t> png;
    if (!Png_EncodeRGBA(pic.rgba.data(), uint32_t(pic.width), uint32_t(pic.height), &png)) {
        r->error = "the picture does not encode";
        return;
    }
    const std::string base = dir + "/" + f.font.name + "-" + langFile.substr(0, langFile.find('.'));
    std::ofstream(base + ".png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // One thread each, as the jobs run side by side; a block of lines of one size.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + base + ".png' '" + base + "' -l " +
                                kOcrLanguage.at(langFile) + " --psm 6 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        r->error = "the OCR program failed: " + command;
        return;
    }
    std::ifstream txt(base + ".txt", std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(txt)), std::istreambuf_iterator<char>());
    Compare(lines, read, IsCjk(langFile), r);
}

TEST(FontLegibility, EveryFontReadsBackAsTheGamesOwnWords) {
    if (!HaveOcr()) GTEST_SKIP() << "the OCR program tesseract is not installed (scripts/install-deps.sh installs it)";
    const GameDataInputs in{GAME_MANIFEST_DIR, std::string(GAME_DEJAVU_DIR) + "/DejaVuSans.ttf",
                            std::string(GAME_DEJAVU_DIR) + "/DejaVuSans-Bold.ttf", GAME_CJK_FONT, GAME_LANG_DIR};
    std::vector<RenderedFont> fonts;
    std::string error;
    ASSERT_TRUE(GameData_Fonts(in, &fonts, &error)) << error;
    ManifestTable table;
    ASSERT_TRUE(Manifest_Read(std::string(GAME_MANIFEST_DIR) + "/fonts.tsv", false, &table, &error)) << error;
    ASSERT_EQ(table.rows.size(), fonts.size());
    const std::string dir = OutputDir();
    std::filesystem::create_directories(dir);

    std::vector<Reading> readings;
    std::vector<std::pair<size_t, std::string>> jobs;
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::istringstream texts(table.Cell(i, "texts"));
        for (std::string name; texts >> name;) jobs.emplace_back(i, name);
    }
    readings.resize(jobs.size());
    const size_t workers = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    std::atomic<size_t> next{0};
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t j; (j = next++) < jobs.size();) Read(fonts[jobs[j].first], jobs[j].second, dir, &readings[j]);
        });
    for (std::thread& t : pool) t.join();

    // Each font over its Latin and Cyrillic languages, and over each CJK one.
    std::map<std::string, std::pair<size_t, size_t>> perFont;  // font, or font and CJK language: characters, wrong
    std::ostringstream report;
    for (const Reading& r : readings) {
        ASSERT_TRUE(r.error.empty()) << r.font << " in " << r.language << ": " << r.error;
        const std::string key = IsCjk(r.language) ? r.font + " " + r.language : r.font;
        perFont[key].first += r.characters;
        perFont[key].second += r.wrong;
        report << r.font << " " << r.language << ": " << r.characters - r.wrong << "/" << r.characters;
        if (!r.failed.empty()) {
            report << ", words read otherwise:";
            for (const std::string& w : r.failed) report << " " << w;
        }
        report << "\n";
        for (const std::string& m : r.misread) report << "    " << m << "\n";
    }
    std::ofstream(dir + "/report.txt") << report.str();
    for (const auto& [key, counts] : perFont) {
        const double right = 1.0 - double(counts.second) / double(std::max<size_t>(1, counts.first));
        std::printf("%s: %.2f%% of %zu characters read right\n", key.c_str(), right * 100.0, counts.first);
        // The OCR program's Chinese, Japanese and Korean models read the
        // 12-pixel ideographs poorly where a person reads them: there the figure
        // only guards against a font that draws nothing readable at all.
        const bool cjk = key.find(' ') != std::string::npos;
        EXPECT_GE(right, cjk ? 0.4 : 0.97) << key << " (every word read otherwise is in " << dir << "/report.txt)\n"
                               << report.str();
    }
}

}  // namespace font_legibility
