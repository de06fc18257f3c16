/*
 * Makes the names and contents of the language and mission text files. A text is a vector of lines
 * whose index is the message number, and TextFileBytes joins it without storing any numbers, so
 * order alone ties a message to its number. The demo language text starts as numbered
 * placeholders, over which the known messages are laid after conversion to Latin-1.
 */
#include "datakit/langtext.h"

#include <cstdio>
#include <utility>

#include "datakit/bytes.h"

namespace datakit {

// The order is the language number, so an entry cannot be moved without changing file names.
static const char* const kSuffixes[6] = {"ENG", "FRE", "GER", "SPA", "ITA", "USA"};

const char* LanguageSuffix(int language) {
  // A number outside 0..5 falls back to "ENG", so the file names are valid for any input.
  return language >= 0 && language < 6 ? kSuffixes[language] : kSuffixes[0];
}

std::string LanguageFileName(int language) { return std::string("LANG.") + LanguageSuffix(language); }
std::string MissionFileName(int language) { return std::string("MISSION.") + LanguageSuffix(language); }

std::vector<uint8_t> TextFileBytes(const std::vector<std::string>& lines, const std::string& line_end) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    // An empty line still gets its line end and keeps its number. A line end inside a message
    // would shift the number of each message after it.
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.insert(bytes.end(), line_end.begin(), line_end.end());
  }
  return bytes;
}

bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines, const std::string& line_end) {
  return WriteBytes(path, TextFileBytes(lines, line_end));
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int n = 0; n < count; n++) {
    // Room enough for any count: "LINE", ten digits and the closing zero take 15 bytes. Numbers
    // above 999 simply get wider than three digits.
    char line[16];
    std::snprintf(line, sizeof line, "LINE%03d", n);
    lines.emplace_back(line);
  }
  return lines;
}

std::string Latin1FromUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test below.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Two-byte sequences up to U+00FF fit; anything longer does not.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      // Five bits from the first byte and six from the second: "ì" is C3 AC, which gives 3 << 6 |
      // 0x2C = 0xEC, its Latin-1 code.
      unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      // The second byte is used up here; otherwise the loop would take it for a character of its
      // own.
      i++;
      // C5 93 gives 0x153, which has no place in one byte and becomes '?'.
      out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
      continue;
    }
    while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) i++;
    // The continuation bytes were skipped first, so a three-byte character such as the euro sign
    // leaves one '?' and not three. A two-byte lead at the very end of the text also lands here.
    out.push_back('?');
  }
  return out;
}

// The messages the game shows, by line number.
static const std::pair<int, const char*> kItalianTexts[] = {
    {0, "Errore: operazione non riuscita"},
    {1, "Attivo"},
    {2, "Disattivo"},
    {3, "No"},
    {4, "Sì"},
    {5, "Bassa"},
    {6, "Semplice"},
    {7, "Alta"},
    {8, "Nessuna"},
    {9, "Facile"},
    {10, "Normale"},
    {11, "Difficile"},
    {12, "Nessun dispositivo"},
    {13, "Vuoto"},
    {14, "Carriera"},
    {15, "Record"},
    {16, "Opzioni"},
    {17, "Fai un giro"},
    {18, "Giochi di guida"},
    {19, "Trucchi"},
    {20, "Addestramento"},
    {21, "Filmati"},
    {22, "Carriera"},
    {23, "Nuova carriera"},
    {24, "Carica carriera"},
    {26, "Avanti"},
    {27, "Indietro"},
    {37, "Opzioni"},
    {38, "Grafica"},
    {39, "Audio"},
    {40, "Comandi"},
    {41, "Opzioni di gioco"},
    {58, "Comandi"},
    {59, "Dispositivo"},
    {64, "Tastiera"},
    {65, "Joystick"},
    {66, "Configura i tasti"},
    {80, "Effetti sonori"},
    {82, "Volume effetti"},
    {83, "Volume musica"},
    {84, "Opzioni di gioco"},
    {85, "Difficoltà"},
    {86, "Guida assistita"},
    {87, "Blocco fotogrammi"},
    {88, "Filmati"},
    {89, "Giochi di guida"},
    {104, "Filmati"},
    {105, "Carica un replay"},
    {110, "Fai un giro"},
    {111, "Scegli la città"},
    {112, "Miami"},
    {113, "San Francisco"},
    {114, "Los Angeles"},
    {115, "New York"},
    {150, "Pausa"},
    {151, "Missione compiuta"},
    {152, "Missione fallita"},
    {153, "Partita finita"},
    {156, "Audio"},
    {157, "Grafica"},
    {158, "Salva il replay"},
    {159, "Addestramento concluso"},
    {160, "Addestramento concluso"},
    {161, "Continua"},
    {162, "Ricomincia"},
    {163, "Esci"},
    {164, "Salva il replay"},
    {165, "Rivedi il replay"},
    {166, "Regia del replay"},
    {167, "Mappa"},
    {168, "Audio"},
    {169, "Grafica"},
    {170, "Sei sicuro?"},
    {171, "Sì"},
    {172, "No"},
    {173, "Dimostrazione"},
    {174, "Riprova"},
    {210, "Effetto Doppler"},
    {213, "Automatico"},
    {226, "Alta"},
    {227, "Personalizzata"},
    {228, "Dettaglio"},
    {232, "Massima"},
    {233, "Qualità del suono"},
    {235, "Altoparlanti"},
    {236, "Stereo"},
    {237, "Quadrifonia"},
    {238, "Mono"},
    {239, "Cuffie"},
    {240, "Surround"},
    {246, "Esci e registra il record"},
    {293, "Riverbero"},
    {295, "Fine della regia"},
    {306, "Il file delle impostazioni (config.dat) manca o è danneggiato. "
          "Ripristina le impostazioni con il programma di configurazione e riprova."},
};

std::vector<std::string> DemoLanguageLines() {
  std::vector<std::string> lines;
  // Filling all 350 lines first makes the indexed writes below valid; a number in kItalianTexts
  // must therefore stay under kTextLineCount.
  for (int n = 0; n < kTextLineCount; n++) lines.push_back("Testo " + std::to_string(n));
  // Numbers missing from the table, such as 25, keep their placeholder; if a number stood there
  // twice, the later text would win.
  for (const auto& [n, text] : kItalianTexts) lines[n] = Latin1FromUtf8(text);
  return lines;
}

std::vector<std::string> DemoMissionLines() {
  std::vector<std::string> lines;
  // Plain ASCII, so no conversion to Latin-1 is needed.
  for (int n = 0; n < kTextLineCount; n++) lines.push_back("Messaggio di missione " + std::to_string(n));
  return lines;
}

}  // namespace datakit
