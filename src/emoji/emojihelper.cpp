/*
 * Finds emoji in UTF-16 text and replaces them with pictures, either as HTML or as a list of text
 * pieces and picture paths. A table of hex keys is turned by fillMap into hash tables grouped by
 * key length and a set of possible first units, and lookup tests a window of four units against
 * them. Both renderers walk the text from its end and hand lookup one window per position. They
 * and mayHoldEmoji call fillMap first, which returns at once when the tables are filled. The
 * shared instance is built under a lock and published only when its tables are complete.
 */
#include "emojihelper.h"

#include "text/htmltext.h"

#include <QCoreApplication>
#include <QMutex>
#include <QVector>

#include <algorithm>

namespace {

// One emoji and its picture. fillMap reads rows until it meets a null key, so the row of nulls
// must stay last and new rows go before it. A key has one to four units: 263A is a single unit,
// D83D DE04 is a surrogate pair, 31 20E3 is the digit 1 followed by the enclosing keycap, and a
// flag takes two surrogate pairs.
struct EmojiRow {
    const char *key;        // UTF-16 units in upper-case hex, separated by blanks
    const char *codePoint;
    // A bare file name; emojiImageName and getInfoLists put the Emoji_files folder in front of it.
    // It goes into an HTML attribute as it stands, so it must hold no character that would need
    // escaping there.
    const char *image;      // family_page_column.png, eleven columns to a page
};

// key                     code point      picture in Resource/Emoji_files
const EmojiRow kEmojiTable[] = {
    {"D83D DE04",            "1F604",        "smiles_01_01.png"},
    {"D83D DE0A",            "1F60A",        "smiles_01_02.png"},
    {"D83D DE03",            "1F603",        "smiles_01_03.png"},
    {"263A",                 "263A",         "smiles_01_04.png"},
    {"D83D DE09",            "1F609",        "smiles_01_05.png"},
    {"D83D DE0D",            "1F60D",        "smiles_01_06.png"},
    {"D83D DE18",            "1F618",        "smiles_01_07.png"},
    {"D83D DE1A",            "1F61A",        "smiles_01_08.png"},
    {"D83D DE33",            "1F633",        "smiles_01_09.png"},
    {"D83D DE0C",            "1F60C",        "smiles_01_10.png"},
    {"D83D DE01",            "1F601",        "smiles_01_11.png"},
    {"D83D DE1C",            "1F61C",        "smiles_02_01.png"},
    {"D83D DE1D",            "1F61D",        "smiles_02_02.png"},
    {"D83D DE12",            "1F612",        "smiles_02_03.png"},
    {"D83D DE0F",            "1F60F",        "smiles_02_04.png"},
    {"D83D DE13",            "1F613",        "smiles_02_05.png"},
    {"D83D DE14",            "1F614",        "smiles_02_06.png"},
    {"D83D DE1E",            "1F61E",        "smiles_02_07.png"},
    {"D83D DE16",            "1F616",        "smiles_02_08.png"},
    {"D83D DE25",            "1F625",        "smiles_02_09.png"},
    {"D83D DE30",            "1F630",        "smiles_02_10.png"},
    {"D83D DE28",            "1F628",        "smiles_02_11.png"},
    {"D83D DE23",            "1F623",        "smiles_03_01.png"},
    {"D83D DE22",            "1F622",        "smiles_03_02.png"},
    {"D83D DE2D",            "1F62D",        "smiles_03_03.png"},
    {"D83D DE02",            "1F602",        "smiles_03_04.png"},
    {"D83D DE32",            "1F632",        "smiles_03_05.png"},
    {"D83D DE31",            "1F631",        "smiles_03_06.png"},
    {"D83D DE20",            "1F620",        "smiles_03_07.png"},
    {"D83D DE21",            "1F621",        "smiles_03_08.png"},
    {"D83D DE2A",            "1F62A",        "smiles_03_09.png"},
    {"D83D DE37",            "1F637",        "smiles_03_10.png"},
    {"D83D DC7F",            "1F47F",        "smiles_03_11.png"},
    {"D83D DC7D",            "1F47D",        "smiles_04_01.png"},
    {"D83D DC9B",            "1F49B",        "smiles_04_02.png"},
    {"D83D DC99",            "1F499",        "smiles_04_03.png"},
    {"D83D DC9C",            "1F49C",        "smiles_04_04.png"},
    {"D83D DC97",            "1F497",        "smiles_04_05.png"},
    {"D83D DC9A",            "1F49A",        "smiles_04_06.png"},
    {"2764",                 "2764",         "smiles_04_07.png"},
    {"D83D DC94",            "1F494",        "smiles_04_08.png"},
    {"D83D DC93",            "1F493",        "smiles_04_09.png"},
    {"D83D DC98",            "1F498",        "smiles_04_10.png"},
    {"2728",                 "2728",         "smiles_04_11.png"},
    {"D83C DF1F",            "1F31F",        "smiles_05_01.png"},
    {"D83D DCA2",            "1F4A2",        "smiles_05_02.png"},
    {"2755",                 "2755",         "smiles_05_03.png"},
    {"2754",                 "2754",         "smiles_05_04.png"},
    {"D83D DCA4",            "1F4A4",        "smiles_05_05.png"},
    {"D83D DCA8",            "1F4A8",        "smiles_05_06.png"},
    {"D83D DCA6",            "1F4A6",        "smiles_05_07.png"},
    {"D83C DFB6",            "1F3B6",        "smiles_05_08.png"},
    {"D83C DFB5",            "1F3B5",        "smiles_05_09.png"},
    {"D83D DD25",            "1F525",        "smiles_05_10.png"},
    {"D83D DCA9",            "1F4A9",        "smiles_05_11.png"},
    {"D83D DC4D",            "1F44D",        "smiles_06_01.png"},
    {"D83D DC4E",            "1F44E",        "smiles_06_02.png"},
    {"D83D DC4C",            "1F44C",        "smiles_06_03.png"},
    {"D83D DC4A",            "1F44A",        "smiles_06_04.png"},
    {"270A",                 "270A",         "smiles_06_05.png"},
    {"270C",                 "270C",         "smiles_06_06.png"},
    {"D83D DC4B",            "1F44B",        "smiles_06_07.png"},
    {"270B",                 "270B",         "smiles_06_08.png"},
    {"D83D DC50",            "1F450",        "smiles_06_09.png"},
    {"D83D DC46",            "1F446",        "smiles_06_10.png"},
    {"D83D DC47",            "1F447",        "smiles_06_11.png"},
    {"D83D DC49",            "1F449",        "smiles_07_01.png"},
    {"D83D DC48",            "1F448",        "smiles_07_02.png"},
    {"D83D DE4C",            "1F64C",        "smiles_07_03.png"},
    {"D83D DE4F",            "1F64F",        "smiles_07_04.png"},
    {"261D",                 "261D",         "smiles_07_05.png"},
    {"D83D DC4F",            "1F44F",        "smiles_07_06.png"},
    {"D83D DCAA",            "1F4AA",        "smiles_07_07.png"},
    {"D83D DEB6",            "1F6B6",        "smiles_07_08.png"},
    {"D83C DFC3",            "1F3C3",        "smiles_07_09.png"},
    {"D83D DC6B",            "1F46B",        "smiles_07_10.png"},
    {"D83D DC83",            "1F483",        "smiles_07_11.png"},
    {"D83D DC6F",            "1F46F",        "smiles_08_01.png"},
    {"D83D DE46",            "1F646",        "smiles_08_02.png"},
    {"D83D DE45",            "1F645",        "smiles_08_03.png"},
    {"D83D DC81",            "1F481",        "smiles_08_04.png"},
    {"D83D DE47",            "1F647",        "smiles_08_05.png"},
    {"D83D DC8F",            "1F48F",        "smiles_08_06.png"},
    {"D83D DC91",            "1F491",        "smiles_08_07.png"},
    {"D83D DC86",            "1F486",        "smiles_08_08.png"},
    {"D83D DC87",            "1F487",        "smiles_08_09.png"},
    {"D83D DC85",            "1F485",        "smiles_08_10.png"},
    {"D83D DC66",            "1F466",        "smiles_08_11.png"},
    {"D83D DC67",            "1F467",        "smiles_09_01.png"},
    {"D83D DC69",            "1F469",        "smiles_09_02.png"},
    {"D83D DC68",            "1F468",        "smiles_09_03.png"},
    {"D83D DC76",            "1F476",        "smiles_09_04.png"},
    {"D83D DC75",            "1F475",        "smiles_09_05.png"},
    {"D83D DC74",            "1F474",        "smiles_09_06.png"},
    {"D83D DC71",            "1F471",        "smiles_09_07.png"},
    {"D83D DC72",            "1F472",        "smiles_09_08.png"},
    {"D83D DC73",            "1F473",        "smiles_09_09.png"},
    {"D83D DC77",            "1F477",        "smiles_09_10.png"},
    {"D83D DC6E",            "1F46E",        "smiles_09_11.png"},
    {"D83D DC7C",            "1F47C",        "smiles_10_01.png"},
    {"D83D DC78",            "1F478",        "smiles_10_02.png"},
    {"D83D DC82",            "1F482",        "smiles_10_03.png"},
    {"D83D DC80",            "1F480",        "smiles_10_04.png"},
    {"D83D DC63",            "1F463",        "smiles_10_05.png"},
    {"D83D DC8B",            "1F48B",        "smiles_10_06.png"},
    {"D83D DC44",            "1F444",        "smiles_10_07.png"},
    {"D83D DC42",            "1F442",        "smiles_10_08.png"},
    {"D83D DC40",            "1F440",        "smiles_10_09.png"},
    {"D83D DC43",            "1F443",        "smiles_10_10.png"},
    {"2600",                 "2600",         "flowers_01_01.png"},
    {"2614",                 "2614",         "flowers_01_02.png"},
    {"2601",                 "2601",         "flowers_01_03.png"},
    {"26C4",                 "26C4",         "flowers_01_04.png"},
    {"D83C DF19",            "1F319",        "flowers_01_05.png"},
    {"26A1",                 "26A1",         "flowers_01_06.png"},
    {"D83C DF00",            "1F300",        "flowers_01_07.png"},
    {"D83C DF0A",            "1F30A",        "flowers_01_08.png"},
    {"D83D DC31",            "1F431",        "flowers_01_09.png"},
    {"D83D DC36",            "1F436",        "flowers_01_10.png"},
    {"D83D DC2D",            "1F42D",        "flowers_01_11.png"},
    {"D83D DC39",            "1F439",        "flowers_02_01.png"},
    {"D83D DC30",            "1F430",        "flowers_02_02.png"},
    {"D83D DC3A",            "1F43A",        "flowers_02_03.png"},
    {"D83D DC38",            "1F438",        "flowers_02_04.png"},
    {"D83D DC2F",            "1F42F",        "flowers_02_05.png"},
    {"D83D DC28",            "1F428",        "flowers_02_06.png"},
    {"D83D DC3B",            "1F43B",        "flowers_02_07.png"},
    {"D83D DC37",            "1F437",        "flowers_02_08.png"},
    {"D83D DC2E",            "1F42E",        "flowers_02_09.png"},
    {"D83D DC17",            "1F417",        "flowers_02_10.png"},
    {"D83D DC35",            "1F435",        "flowers_02_11.png"},
    {"D83D DC12",            "1F412",        "flowers_03_01.png"},
    {"D83D DC34",            "1F434",        "flowers_03_02.png"},
    {"D83D DC0E",            "1F40E",        "flowers_03_03.png"},
    {"D83D DC2B",            "1F42B",        "flowers_03_04.png"},
    {"D83D DC11",            "1F411",        "flowers_03_05.png"},
    {"D83D DC18",            "1F418",        "flowers_03_06.png"},
    {"D83D DC0D",            "1F40D",        "flowers_03_07.png"},
    {"D83D DC26",            "1F426",        "flowers_03_08.png"},
    {"D83D DC24",            "1F424",        "flowers_03_09.png"},
    {"D83D DC14",            "1F414",        "flowers_03_10.png"},
    {"D83D DC27",            "1F427",        "flowers_03_11.png"},
    {"D83D DC1B",            "1F41B",        "flowers_04_01.png"},
    {"D83D DC19",            "1F419",        "flowers_04_02.png"},
    {"D83D DC20",            "1F420",        "flowers_04_03.png"},
    {"D83D DC1F",            "1F41F",        "flowers_04_04.png"},
    {"D83D DC33",            "1F433",        "flowers_04_05.png"},
    {"D83D DC2C",            "1F42C",        "flowers_04_06.png"},
    {"D83D DC90",            "1F490",        "flowers_04_07.png"},
    {"D83C DF38",            "1F338",        "flowers_04_08.png"},
    {"D83C DF37",            "1F337",        "flowers_04_09.png"},
    {"D83C DF40",            "1F340",        "flowers_04_10.png"},
    {"D83C DF39",            "1F339",        "flowers_04_11.png"},
    {"D83C DF3B",            "1F33B",        "flowers_05_01.png"},
    {"D83C DF3A",            "1F33A",        "flowers_05_02.png"},
    {"D83C DF41",            "1F341",        "flowers_05_03.png"},
    {"D83C DF43",            "1F343",        "flowers_05_04.png"},
    {"D83C DF42",            "1F342",        "flowers_05_05.png"},
    {"D83C DF34",            "1F334",        "flowers_05_06.png"},
    {"D83C DF35",            "1F335",        "flowers_05_07.png"},
    {"D83C DF3E",            "1F33E",        "flowers_05_08.png"},
    {"D83D DC1A",            "1F41A",        "flowers_05_09.png"},
    {"D83C DF8D",            "1F38D",        "bells_01_01.png"},
    {"D83D DC9D",            "1F49D",        "bells_01_02.png"},
    {"D83C DF8E",            "1F38E",        "bells_01_03.png"},
    {"D83C DF92",            "1F392",        "bells_01_04.png"},
    {"D83C DF93",            "1F393",        "bells_01_05.png"},
    {"D83C DF8F",            "1F38F",        "bells_01_06.png"},
    {"D83C DF86",            "1F386",        "bells_01_07.png"},
    {"D83C DF87",            "1F387",        "bells_01_08.png"},
    {"D83C DF90",            "1F390",        "bells_01_09.png"},
    {"D83C DF91",            "1F391",        "bells_01_10.png"},
    {"D83C DF83",            "1F383",        "bells_01_11.png"},
    {"D83D DC7B",            "1F47B",        "bells_02_01.png"},
    {"D83C DF85",            "1F385",        "bells_02_02.png"},
    {"D83C DF84",            "1F384",        "bells_02_03.png"},
    {"D83C DF81",            "1F381",        "bells_02_04.png"},
    {"D83D DD14",            "1F514",        "bells_02_05.png"},
    {"D83C DF89",            "1F389",        "bells_02_06.png"},
    {"D83C DF88",            "1F388",        "bells_02_07.png"},
    {"D83D DCBF",            "1F4BF",        "bells_02_08.png"},
    {"D83D DCC0",            "1F4C0",        "bells_02_09.png"},
    {"D83D DCF7",            "1F4F7",        "bells_02_10.png"},
    {"D83C DFA5",            "1F3A5",        "bells_02_11.png"},
    {"D83D DCBB",            "1F4BB",        "bells_03_01.png"},
    {"D83D DCFA",            "1F4FA",        "bells_03_02.png"},
    {"D83D DCF1",            "1F4F1",        "bells_03_03.png"},
    {"D83D DCE0",            "1F4E0",        "bells_03_04.png"},
    {"260E",                 "260E",         "bells_03_05.png"},
    {"D83D DCBD",            "1F4BD",        "bells_03_06.png"},
    {"D83D DCFC",            "1F4FC",        "bells_03_07.png"},
    {"D83D DD0A",            "1F50A",        "bells_03_08.png"},
    {"D83D DCE2",            "1F4E2",        "bells_03_09.png"},
    {"D83D DCE3",            "1F4E3",        "bells_03_10.png"},
    {"D83D DCFB",            "1F4FB",        "bells_03_11.png"},
    {"D83D DCE1",            "1F4E1",        "bells_04_01.png"},
    {"27BF",                 "27BF",         "bells_04_02.png"},
    {"D83D DD0D",            "1F50D",        "bells_04_03.png"},
    {"D83D DD13",            "1F513",        "bells_04_04.png"},
    {"D83D DD12",            "1F512",        "bells_04_05.png"},
    {"D83D DD11",            "1F511",        "bells_04_06.png"},
    {"2702",                 "2702",         "bells_04_07.png"},
    {"D83D DD28",            "1F528",        "bells_04_08.png"},
    {"D83D DCA1",            "1F4A1",        "bells_04_09.png"},
    {"D83D DCF2",            "1F4F2",        "bells_04_10.png"},
    {"D83D DCE9",            "1F4E9",        "bells_04_11.png"},
    {"D83D DCEB",            "1F4EB",        "bells_05_01.png"},
    {"D83D DCEE",            "1F4EE",        "bells_05_02.png"},
    {"D83D DEC0",            "1F6C0",        "bells_05_03.png"},
    {"D83D DEBD",            "1F6BD",        "bells_05_04.png"},
    {"D83D DCBA",            "1F4BA",        "bells_05_05.png"},
    {"D83D DCB0",            "1F4B0",        "bells_05_06.png"},
    {"D83D DD31",            "1F531",        "bells_05_07.png"},
    {"D83D DEAC",            "1F6AC",        "bells_05_08.png"},
    {"D83D DCA3",            "1F4A3",        "bells_05_09.png"},
    {"D83D DD2B",            "1F52B",        "bells_05_10.png"},
    {"D83D DC8A",            "1F48A",        "bells_05_11.png"},
    {"D83D DC89",            "1F489",        "bells_06_01.png"},
    {"D83C DFC8",            "1F3C8",        "bells_06_02.png"},
    {"D83C DFC0",            "1F3C0",        "bells_06_03.png"},
    {"26BD",                 "26BD",         "bells_06_04.png"},
    {"26BE",                 "26BE",         "bells_06_05.png"},
    {"D83C DFBE",            "1F3BE",        "bells_06_06.png"},
    {"26F3",                 "26F3",         "bells_06_07.png"},
    {"D83C DFB1",            "1F3B1",        "bells_06_08.png"},
    {"D83C DFCA",            "1F3CA",        "bells_06_09.png"},
    {"D83C DFC4",            "1F3C4",        "bells_06_10.png"},
    {"D83C DFBF",            "1F3BF",        "bells_06_11.png"},
    {"2660",                 "2660",         "bells_07_01.png"},
    {"2665",                 "2665",         "bells_07_02.png"},
    {"2663",                 "2663",         "bells_07_03.png"},
    {"2666",                 "2666",         "bells_07_04.png"},
    {"D83C DFC6",            "1F3C6",        "bells_07_05.png"},
    {"D83D DC7E",            "1F47E",        "bells_07_06.png"},
    {"D83C DFAF",            "1F3AF",        "bells_07_07.png"},
    {"D83C DC04",            "1F004",        "bells_07_08.png"},
    {"D83C DFAC",            "1F3AC",        "bells_07_09.png"},
    {"D83D DCDD",            "1F4DD",        "bells_07_10.png"},
    {"D83D DCD6",            "1F4D6",        "bells_07_11.png"},
    {"D83C DFA8",            "1F3A8",        "bells_08_01.png"},
    {"D83C DFA4",            "1F3A4",        "bells_08_02.png"},
    {"D83C DFA7",            "1F3A7",        "bells_08_03.png"},
    {"D83C DFBA",            "1F3BA",        "bells_08_04.png"},
    {"D83C DFB7",            "1F3B7",        "bells_08_05.png"},
    {"D83C DFB8",            "1F3B8",        "bells_08_06.png"},
    {"303D",                 "303D",         "bells_08_07.png"},
    {"D83D DC5F",            "1F45F",        "bells_08_08.png"},
    {"D83D DC61",            "1F461",        "bells_08_09.png"},
    {"D83D DC60",            "1F460",        "bells_08_10.png"},
    {"D83D DC62",            "1F462",        "bells_08_11.png"},
    {"D83D DC55",            "1F455",        "bells_09_01.png"},
    {"D83D DC54",            "1F454",        "bells_09_02.png"},
    {"D83D DC57",            "1F457",        "bells_09_03.png"},
    {"D83D DC58",            "1F458",        "bells_09_04.png"},
    {"D83D DC59",            "1F459",        "bells_09_05.png"},
    {"D83C DF80",            "1F380",        "bells_09_06.png"},
    {"D83C DFA9",            "1F3A9",        "bells_09_07.png"},
    {"D83D DC51",            "1F451",        "bells_09_08.png"},
    {"D83D DC52",            "1F452",        "bells_09_09.png"},
    {"D83C DF02",            "1F302",        "bells_09_10.png"},
    {"D83D DCBC",            "1F4BC",        "bells_09_11.png"},
    {"D83D DC5C",            "1F45C",        "bells_10_01.png"},
    {"D83D DC84",            "1F484",        "bells_10_02.png"},
    {"D83D DC8D",            "1F48D",        "bells_10_03.png"},
    {"D83D DC8E",            "1F48E",        "bells_10_04.png"},
    {"2615",                 "2615",         "bells_10_05.png"},
    {"D83C DF75",            "1F375",        "bells_10_06.png"},
    {"D83C DF7A",            "1F37A",        "bells_10_07.png"},
    {"D83C DF7B",            "1F37B",        "bells_10_08.png"},
    {"D83C DF78",            "1F378",        "bells_10_09.png"},
    {"D83C DF76",            "1F376",        "bells_10_10.png"},
    {"D83C DF74",            "1F374",        "bells_10_11.png"},
    {"D83C DF54",            "1F354",        "bells_11_01.png"},
    {"D83C DF5F",            "1F35F",        "bells_11_02.png"},
    {"D83C DF5D",            "1F35D",        "bells_11_03.png"},
    {"D83C DF5B",            "1F35B",        "bells_11_04.png"},
    {"D83C DF71",            "1F371",        "bells_11_05.png"},
    {"D83C DF63",            "1F363",        "bells_11_06.png"},
    {"D83C DF59",            "1F359",        "bells_11_07.png"},
    {"D83C DF58",            "1F358",        "bells_11_08.png"},
    {"D83C DF5A",            "1F35A",        "bells_11_09.png"},
    {"D83C DF5C",            "1F35C",        "bells_11_10.png"},
    {"D83C DF72",            "1F372",        "bells_11_11.png"},
    {"D83C DF5E",            "1F35E",        "bells_12_01.png"},
    {"D83C DF73",            "1F373",        "bells_12_02.png"},
    {"D83C DF62",            "1F362",        "bells_12_03.png"},
    {"D83C DF61",            "1F361",        "bells_12_04.png"},
    {"D83C DF66",            "1F366",        "bells_12_05.png"},
    {"D83C DF67",            "1F367",        "bells_12_06.png"},
    {"D83C DF82",            "1F382",        "bells_12_07.png"},
    {"D83C DF70",            "1F370",        "bells_12_08.png"},
    {"D83C DF4E",            "1F34E",        "bells_12_09.png"},
    {"D83C DF4A",            "1F34A",        "bells_12_10.png"},
    {"D83C DF49",            "1F349",        "bells_12_11.png"},
    {"D83C DF53",            "1F353",        "bells_13_01.png"},
    {"D83C DF46",            "1F346",        "bells_13_02.png"},
    {"D83C DF45",            "1F345",        "bells_13_03.png"},
    {"D83C DFE0",            "1F3E0",        "cars_01_01.png"},
    {"D83C DFEB",            "1F3EB",        "cars_01_02.png"},
    {"D83C DFE2",            "1F3E2",        "cars_01_03.png"},
    {"D83C DFE3",            "1F3E3",        "cars_01_04.png"},
    {"D83C DFE5",            "1F3E5",        "cars_01_05.png"},
    {"D83C DFE6",            "1F3E6",        "cars_01_06.png"},
    {"D83C DFEA",            "1F3EA",        "cars_01_07.png"},
    {"D83C DFE9",            "1F3E9",        "cars_01_08.png"},
    {"D83C DFE8",            "1F3E8",        "cars_01_09.png"},
    {"D83D DC92",            "1F492",        "cars_01_10.png"},
    {"26EA",                 "26EA",         "cars_01_11.png"},
    {"D83C DFEC",            "1F3EC",        "cars_02_01.png"},
    {"D83C DF07",            "1F307",        "cars_02_02.png"},
    {"D83C DF06",            "1F306",        "cars_02_03.png"},
    {"D83C DFE7",            "1F3E7",        "cars_02_04.png"},
    {"D83C DFEF",            "1F3EF",        "cars_02_05.png"},
    {"D83C DFF0",            "1F3F0",        "cars_02_06.png"},
    {"26FA",                 "26FA",         "cars_02_07.png"},
    {"D83C DFED",            "1F3ED",        "cars_02_08.png"},
    {"D83D DDFC",            "1F5FC",        "cars_02_09.png"},
    {"D83D DDFB",            "1F5FB",        "cars_02_10.png"},
    {"D83C DF04",            "1F304",        "cars_02_11.png"},
    {"D83C DF05",            "1F305",        "cars_03_01.png"},
    {"D83C DF03",            "1F303",        "cars_03_02.png"},
    {"D83D DDFD",            "1F5FD",        "cars_03_03.png"},
    {"D83C DF08",            "1F308",        "cars_03_04.png"},
    {"D83C DFA1",            "1F3A1",        "cars_03_05.png"},
    {"26F2",                 "26F2",         "cars_03_06.png"},
    {"D83C DFA2",            "1F3A2",        "cars_03_07.png"},
    {"D83D DEA2",            "1F6A2",        "cars_03_08.png"},
    {"D83D DEA4",            "1F6A4",        "cars_03_09.png"},
    {"26F5",                 "26F5",         "cars_03_10.png"},
    {"2708",                 "2708",         "cars_03_11.png"},
    {"D83D DE80",            "1F680",        "cars_04_01.png"},
    {"D83D DEB2",            "1F6B2",        "cars_04_02.png"},
    {"D83D DE99",            "1F699",        "cars_04_03.png"},
    {"D83D DE97",            "1F697",        "cars_04_04.png"},
    {"D83D DE95",            "1F695",        "cars_04_05.png"},
    {"D83D DE8C",            "1F68C",        "cars_04_06.png"},
    {"D83D DE93",            "1F693",        "cars_04_07.png"},
    {"D83D DE92",            "1F692",        "cars_04_08.png"},
    {"D83D DE91",            "1F691",        "cars_04_09.png"},
    {"D83D DE9A",            "1F69A",        "cars_04_10.png"},
    {"D83D DE83",            "1F683",        "cars_04_11.png"},
    {"D83D DE89",            "1F689",        "cars_05_01.png"},
    {"D83D DE84",            "1F684",        "cars_05_02.png"},
    {"D83D DE85",            "1F685",        "cars_05_03.png"},
    {"D83C DFAB",            "1F3AB",        "cars_05_04.png"},
    {"26FD",                 "26FD",         "cars_05_05.png"},
    {"D83D DEA5",            "1F6A5",        "cars_05_06.png"},
    {"26A0",                 "26A0",         "cars_05_07.png"},
    {"D83D DEA7",            "1F6A7",        "cars_05_08.png"},
    {"D83D DD30",            "1F530",        "cars_05_09.png"},
    {"D83C DFB0",            "1F3B0",        "cars_05_10.png"},
    {"D83D DE8F",            "1F68F",        "cars_05_11.png"},
    {"D83D DC88",            "1F488",        "cars_06_01.png"},
    {"2668",                 "2668",         "cars_06_02.png"},
    {"D83C DFC1",            "1F3C1",        "cars_06_03.png"},
    {"D83C DF8C",            "1F38C",        "cars_06_04.png"},
    {"D83C DDEF D83C DDF5",  "1F1EF 1F1F5",  "cars_06_05.png"},
    {"D83C DDF0 D83C DDF7",  "1F1F0 1F1F7",  "cars_06_06.png"},
    {"D83C DDE8 D83C DDF3",  "1F1E8 1F1F3",  "cars_06_07.png"},
    {"D83C DDFA D83C DDF8",  "1F1FA 1F1F8",  "cars_06_08.png"},
    {"D83C DDEB D83C DDF7",  "1F1EB 1F1F7",  "cars_06_09.png"},
    {"D83C DDEA D83C DDF8",  "1F1EA 1F1F8",  "cars_06_10.png"},
    {"D83C DDEE D83C DDF9",  "1F1EE 1F1F9",  "cars_06_11.png"},
    {"D83C DDF7 D83C DDFA",  "1F1F7 1F1FA",  "cars_07_01.png"},
    {"D83C DDEC D83C DDE7",  "1F1EC 1F1E7",  "cars_07_02.png"},
    {"D83C DDE9 D83C DDEA",  "1F1E9 1F1EA",  "cars_07_03.png"},
    {"31 20E3",              "31 20E3",      "numbers_01_01.png"},
    {"32 20E3",              "32 20E3",      "numbers_01_02.png"},
    {"33 20E3",              "33 20E3",      "numbers_01_03.png"},
    {"34 20E3",              "34 20E3",      "numbers_01_04.png"},
    {"35 20E3",              "35 20E3",      "numbers_01_05.png"},
    {"36 20E3",              "36 20E3",      "numbers_01_06.png"},
    {"37 20E3",              "37 20E3",      "numbers_01_07.png"},
    {"38 20E3",              "38 20E3",      "numbers_01_08.png"},
    {"39 20E3",              "39 20E3",      "numbers_01_09.png"},
    {"30 20E3",              "30 20E3",      "numbers_01_10.png"},
    {"23 20E3",              "23 20E3",      "numbers_01_11.png"},
    {"2B06",                 "2B06",         "numbers_02_01.png"},
    {"2B07",                 "2B07",         "numbers_02_02.png"},
    {"2B05",                 "2B05",         "numbers_02_03.png"},
    {"27A1",                 "27A1",         "numbers_02_04.png"},
    {"2197",                 "2197",         "numbers_02_05.png"},
    {"2196",                 "2196",         "numbers_02_06.png"},
    {"2198",                 "2198",         "numbers_02_07.png"},
    {"2199",                 "2199",         "numbers_02_08.png"},
    {"25C0",                 "25C0",         "numbers_02_09.png"},
    {"25B6",                 "25B6",         "numbers_02_10.png"},
    {"23EA",                 "23EA",         "numbers_02_11.png"},
    {"23E9",                 "23E9",         "numbers_03_01.png"},
    {"D83C DD97",            "1F197",        "numbers_03_02.png"},
    {"D83C DD95",            "1F195",        "numbers_03_03.png"},
    {"D83D DD1D",            "1F51D",        "numbers_03_04.png"},
    {"D83C DD99",            "1F199",        "numbers_03_05.png"},
    {"D83C DD92",            "1F192",        "numbers_03_06.png"},
    {"D83C DFA6",            "1F3A6",        "numbers_03_07.png"},
    {"D83C DE01",            "1F201",        "numbers_03_08.png"},
    {"D83D DCF6",            "1F4F6",        "numbers_03_09.png"},
    {"D83C DE35",            "1F235",        "numbers_03_10.png"},
    {"D83C DE33",            "1F233",        "numbers_03_11.png"},
    {"D83C DE50",            "1F250",        "numbers_04_01.png"},
    {"D83C DE39",            "1F239",        "numbers_04_02.png"},
    {"D83C DE2F",            "1F22F",        "numbers_04_03.png"},
    {"D83C DE3A",            "1F23A",        "numbers_04_04.png"},
    {"D83C DE36",            "1F236",        "numbers_04_05.png"},
    {"D83C DE1A",            "1F21A",        "numbers_04_06.png"},
    {"D83C DE37",            "1F237",        "numbers_04_07.png"},
    {"D83C DE38",            "1F238",        "numbers_04_08.png"},
    {"D83C DE02",            "1F202",        "numbers_04_09.png"},
    {"D83D DEBB",            "1F6BB",        "numbers_04_10.png"},
    {"D83D DEB9",            "1F6B9",        "numbers_04_11.png"},
    {"D83D DEBA",            "1F6BA",        "numbers_05_01.png"},
    {"D83D DEBC",            "1F6BC",        "numbers_05_02.png"},
    {"D83D DEAD",            "1F6AD",        "numbers_05_03.png"},
    {"D83C DD7F",            "1F17F",        "numbers_05_04.png"},
    {"267F",                 "267F",         "numbers_05_05.png"},
    {"D83D DE87",            "1F687",        "numbers_05_06.png"},
    {"D83D DEBE",            "1F6BE",        "numbers_05_07.png"},
    {"3299",                 "3299",         "numbers_05_08.png"},
    {"3297",                 "3297",         "numbers_05_09.png"},
    {"D83D DD1E",            "1F51E",        "numbers_05_10.png"},
    {"D83C DD94",            "1F194",        "numbers_05_11.png"},
    {"2733",                 "2733",         "numbers_06_01.png"},
    {"2734",                 "2734",         "numbers_06_02.png"},
    {"D83D DC9F",            "1F49F",        "numbers_06_03.png"},
    {"D83C DD9A",            "1F19A",        "numbers_06_04.png"},
    {"D83D DCF3",            "1F4F3",        "numbers_06_05.png"},
    {"D83D DCF4",            "1F4F4",        "numbers_06_06.png"},
    {"D83D DCB9",            "1F4B9",        "numbers_06_07.png"},
    {"D83D DCB1",            "1F4B1",        "numbers_06_08.png"},
    {"2648",                 "2648",         "numbers_06_09.png"},
    {"2649",                 "2649",         "numbers_06_10.png"},
    {"264A",                 "264A",         "numbers_06_11.png"},
    {"264B",                 "264B",         "numbers_07_01.png"},
    {"264C",                 "264C",         "numbers_07_02.png"},
    {"264D",                 "264D",         "numbers_07_03.png"},
    {"264E",                 "264E",         "numbers_07_04.png"},
    {"264F",                 "264F",         "numbers_07_05.png"},
    {"2650",                 "2650",         "numbers_07_06.png"},
    {"2651",                 "2651",         "numbers_07_07.png"},
    {"2652",                 "2652",         "numbers_07_08.png"},
    {"2653",                 "2653",         "numbers_07_09.png"},
    {"26CE",                 "26CE",         "numbers_07_10.png"},
    {"D83D DD2F",            "1F52F",        "numbers_07_11.png"},
    {"D83C DD70",            "1F170",        "numbers_08_01.png"},
    {"D83C DD71",            "1F171",        "numbers_08_02.png"},
    {"D83C DD8E",            "1F18E",        "numbers_08_03.png"},
    {"D83C DD7E",            "1F17E",        "numbers_08_04.png"},
    {"D83D DD32",            "1F532",        "numbers_08_05.png"},
    {"D83D DD34",            "1F534",        "numbers_08_06.png"},
    {"D83D DD33",            "1F533",        "numbers_08_07.png"},
    {"D83D DD5B",            "1F55B",        "numbers_08_08.png"},
    {"D83D DD50",            "1F550",        "numbers_08_09.png"},
    {"D83D DD51",            "1F551",        "numbers_08_10.png"},
    {"D83D DD52",            "1F552",        "numbers_08_11.png"},
    {"D83D DD53",            "1F553",        "numbers_09_01.png"},
    {"D83D DD54",            "1F554",        "numbers_09_02.png"},
    {"D83D DD55",            "1F555",        "numbers_09_03.png"},
    {"D83D DD56",            "1F556",        "numbers_09_04.png"},
    {"D83D DD57",            "1F557",        "numbers_09_05.png"},
    {"D83D DD58",            "1F558",        "numbers_09_06.png"},
    {"D83D DD59",            "1F559",        "numbers_09_07.png"},
    {"D83D DD5A",            "1F55A",        "numbers_09_08.png"},
    {"2B55",                 "2B55",         "numbers_09_09.png"},
    {"274C",                 "274C",         "numbers_09_10.png"},
    {"A9",                   "A9",           "numbers_09_11.png"},
    {"AE",                   "AE",           "numbers_10_01.png"},
    {"2122",                 "2122",         "numbers_10_02.png"},
    {nullptr, nullptr, nullptr}
};

// The folder has no trailing slash, so callers append "/Emoji_files/" with both slashes. The path
// depends on where the executable lies, not on the current directory, and Qt needs the application
// object to exist to work it out.
QString resourceDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/Resource");
}

// A position at or beyond the end of the text reads as a blank.
constexpr ushort kPastEnd = 0x20;

// Joins the units into one hash key, the first unit in the highest used bits: D83D DE04 gives
// 0xD83DDE04. Four units of 16 bits fill the 64 bits exactly; a fifth would push the first one
// out. The count is not part of the result, so a key with a leading zero unit could equal a
// shorter one. That is why each length has its own table in m_byUnits.
quint64 packUnits(const ushort *units, int count)
{
    quint64 packed = 0;
    for (int k = 0; k < count; ++k)
        packed = (packed << 16) | units[k];
    return packed;
}

} // namespace

// Stands at the start of the picture entries that getInfoLists returns, which is how a caller
// tells a picture path from a piece of plain text in the same list.
const QString EmojiHelper::IMAGE_MARKER = QStringLiteral("_$<IMAGE>$_");

// Null until the first getInstance call and again after release. It owns the helper: getInstance
// creates the object and release deletes it, so callers must not delete the pointer they receive.
std::atomic<EmojiHelper *> EmojiHelper::m_pSolo{nullptr};

// Double-checked creation: once the helper exists, a call costs a single atomic load and takes no
// lock. Only calls that find a null pointer go on to the mutex. After release the pointer is null
// again, so the next call builds a new helper and fills its tables afresh.
EmojiHelper *EmojiHelper::getInstance()
{
    // Acquire pairs with the release store below: a thread that reads the pointer here also sees
    // the filled tables behind it. With a relaxed load it could get the pointer and still read
    // half-written tables.
    EmojiHelper *helper = m_pSolo.load(std::memory_order_acquire);
    if (helper)
        return helper;
    static QBasicMutex making;
    QMutexLocker lock(&making);
    // Asked again under the lock, because another thread may have built the helper between the
    // first load and this one; without it the second thread would make a second object and leak
    // the first. Relaxed is enough here, as the mutex already orders this load after the other
    // thread's store.
    helper = m_pSolo.load(std::memory_order_relaxed);
    if (!helper) {
        helper = new EmojiHelper;
        // Filled before the pointer is published. The later fillMap calls on this helper then find
        // m_lookup non-empty and write nothing, so threads can search at the same time without a
        // lock. Filling on first use instead would let two threads write the same hash tables.
        helper->fillMap();
        // The application's folder, which the pictures are found from, is worked out once here.
        QCoreApplication::applicationDirPath();
        // This must stay the last step of the construction. A pointer stored earlier would let the
        // lock-free path above return a helper whose tables are still being filled.
        m_pSolo.store(helper, std::memory_order_release);
    }
    return helper;
}

// Pointers handed out by getInstance are dead after this call, so it belongs where no thread still
// uses the helper, such as at shutdown.
void EmojiHelper::release()
{
    // The pointer is swapped for null in one step before the delete, so two calls cannot delete
    // the same object. When no helper exists, the exchange gives null and the delete does nothing.
    delete m_pSolo.exchange(nullptr);
}

// Builds the search tables in two passes. The first collects the rows by their spelled key in
// m_lookup, and the second parses each distinct key into units and stores the picture in the
// packed table for its length, noting the first unit as well. The searches use only the results of
// the second pass. It takes no lock of its own; for the shared helper, getInstance holds one
// during the first fill.
void EmojiHelper::fillMap()
{
    // A filled m_lookup marks the work as done. The test is made at the start of each text search,
    // so it has to stay cheap. It looks at the first table only, which is why no other thread may
    // see the object between the two passes.
    if (!m_lookup.isEmpty())
        return;
    for (const EmojiRow *row = kEmojiTable; row->key; ++row) {
        const QString key = QLatin1String(row->key);
        // The first row for a key wins, since insert would replace the earlier picture. When
        // adding a row for a key that is already in the table, change the existing row instead, as
        // the later one is ignored.
        if (!m_lookup.contains(key))
            m_lookup.insert(key, QLatin1String(row->image));
    }
    // Only keys a text position can spell (upper-case hex units without leading zeros) enter
    // the packed index, so it finds exactly what a lookup of the spelled key would.
    for (auto it = m_lookup.cbegin(); it != m_lookup.cend(); ++it) {
        // For example, the key D83C DDEF D83C DDF5 gives four pieces and the key 263A gives one.
        // Two blanks in a row would give an empty piece, which fails the number conversion below
        // and drops the key.
        const QStringList pieces = it.key().split(QLatin1Char(' '));
        // Four units are the limit of the units array, of the 64-bit packed value and of the
        // window that lookup receives. Longer keys are skipped here; supporting them means
        // changing those three together.
        if (pieces.size() > 4)
            continue;
        ushort units[4] = {};
        bool spelled = true;
        for (int k = 0; k < pieces.size() && spelled; ++k) {
            bool ok = false;
            // The value is written back as hex and compared with the piece, so only one spelling
            // of a unit is accepted. 31 comes back as 31 and passes; 0031 comes back as 31 and
            // fails, as does lower-case d83d. 1F604 exceeds FFFF, so a code point cannot be used
            // where its surrogate pair belongs.
            const uint value = pieces.at(k).toUInt(&ok, 16);
            spelled = ok && value <= 0xFFFF
                && QString::number(value, 16).toUpper() == pieces.at(k);
            // The cast loses nothing for an accepted piece, which is at most FFFF. For a rejected
            // one the stored unit does not matter, because spelled is already false and the array
            // is dropped.
            units[k] = ushort(value);
        }
        if (spelled) {
            // Keys of n units go to table n - 1: 263A to table 0, D83D DE04 to table 1 and the
            // flags to table 3. As one unit has just one accepted spelling, two different keys of
            // the same length cannot pack to the same value, so the order in which m_lookup is
            // walked has no effect on the result.
            m_byUnits[pieces.size() - 1].insert(packUnits(units, pieces.size()), it.value());
            // Only the first unit is noted, so that a position can be ruled out with one test. The
            // set includes the ASCII digits and the number sign because of the keycap rows, and
            // D83C and D83D for the surrogate pairs. The low halves such as DE04 are not in it.
            m_firstUnits.set(units[0]);
        }
    }
    // Notes whether a key could start inside one of these four entities, for the sake of
    // mayHoldEmoji, which sees the text before it is escaped. No row of the present table begins
    // with an ampersand, a semicolon or one of these lower-case letters, so the loop finds nothing
    // until such a row is added. The cast to uchar keeps the index from being negative.
    for (const char c : QByteArray("&lt;&gt;&amp;&quot;"))
        m_entityStarts = m_entityStarts || m_firstUnits.test(uchar(c));
}

// A quick filter that looks at single units and does no hash lookup. True means only that an emoji
// may be there: the text "7" gives true, because 37 20E3 is a key that starts with the digit,
// though no picture would be placed for it. An empty text gives false. It stops at the first
// candidate, so plain text without digits is the case that is read to its end.
bool EmojiHelper::mayHoldEmoji(QStringView text)
{
    fillMap();
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        const bool escaped = unit == '<' || unit == '>' || unit == '&' || unit == '"';
        // The four characters that HTML escaping replaces are judged by the units of their
        // entities, gathered once in m_entityStarts, and not by themselves, since emojiImageName
        // searches the escaped text.
        if (escaped ? m_entityStarts : m_firstUnits.test(unit))
            return true;
    }
    return false;
}

// Tells which key starts at units[0] and which picture belongs to it; a length of zero means none,
// and callers test for that. The caller must supply four readable units even near the end of the
// text, and fills the missing ones with kPastEnd. A blank is a unit of no key in the table, so
// padding cannot complete a match.
EmojiHelper::Match EmojiHelper::lookup(const ushort units[4]) const
{
    // Most positions end here after a single test. In the pair D83D DE04 the position of DE04 is
    // turned away at this point, so an emoji is found at its first unit only.
    if (!m_firstUnits.test(units[0]))
        return {};
    // Tries the shortest key first and stops at the first hit. For D83C DDEF D83C DDF5 the tables
    // for one, two and three units hold nothing that fits, and the fourth gives cars_06_05.png. No
    // present key is the beginning of another, so the order decides nothing yet; a new row 2764
    // FE0F would be hidden by the row 2764.
    for (int n = 1; n <= 4; ++n) {
        const auto it = m_byUnits[n - 1].constFind(packUnits(units, n));
        if (it != m_byUnits[n - 1].cend())
            return {n, it.value()};
    }
    return {};
}

// Gives the text as HTML with an image element in place of each emoji found. With inTableCell the
// result is a run of table cells, text and pictures taking turns: "a", an emoji and "b" become a
// coloured cell with a, a plain cell with the picture and a coloured cell with b. The color goes
// into a style attribute as it stands, so it must already be a valid value; outside a table it is
// not used.
QString EmojiHelper::emojiImageName(const QString &text, QString color, bool inTableCell)
{
    fillMap();
    // Escaping has to come before the pictures are placed, otherwise the markup of the image
    // elements would be escaped with the text. From here on the positions refer to this string,
    // which must stay unchanged while data points into it.
    const QString escaped = HtmlText::encoded(text);
    const QString imageDir = resourceDir() + QLatin1String("/Emoji_files/");
    // Follows a picture: it ends the picture's cell and opens the coloured cell for the text after
    // it. Outside a table it is empty, so the picture simply stands within the line.
    const QString cellBreak = inTableCell
        ? QLatin1String("</td><td valign=\"middle\" style=\"color:") + color + QLatin1String("\">")
        : QString();
    // Goes before a picture: it ends the text cell that is open at that point and opens a cell
    // without style for the picture. That text cell was opened either by the final return or by
    // the cellBreak of the picture before.
    const QString cellClose = inTableCell ? QStringLiteral("</td><td>") : QString();

    // Scanned from the end, as placing a picture never moves a position still to be visited;
    // the units after a position are those of the text as it stands then, where the picture
    // placed last begins at `placedFrom`.
    struct Hit {
        // An index into the escaped string, not into the text argument; escaping can lengthen the
        // text, so the two may differ.
        int position;
        // The number of escaped units the picture replaces. It is capped at the distance to the
        // picture that follows, so the stretches of two hits do not overlap.
        int length;
        // The finished markup, with the cell changes around the image. It is kept per hit because
        // a later step of the scan may still cut its beginning.
        QString piece;
    };
    QVector<Hit> hits;
    const ushort *data = escaped.utf16();
    const int size = escaped.size();
    // Starts at the end of the text, with placed empty, which stands for no picture yet. While
    // that holds, window units beyond the text read as kPastEnd.
    int placedFrom = size;
    QString placed;
    // Going backwards, the match that starts last wins where two overlap. For the regional letters
    // F, R and U in a row, the scan meets R and U first and places cars_07_01.png; at F the window
    // then holds D83C DDEB and the start of that markup, so F and R are not joined and F stays as
    // text.
    for (int i = size - 1; i >= 0; --i) {
        ushort units[4];
        // Builds the window as if the last picture already stood in the string: units before
        // placedFrom come from the text, those from there on come from the markup. With placedFrom
        // at 5 and i at 4, the first unit is data[4] and the other three are the first three
        // characters of placed.
        for (int k = 0; k < 4; ++k) {
            const int at = i + k;
            if (at < placedFrom)
                units[k] = data[at];
            else if (!placed.isEmpty())
                units[k] = at - placedFrom < placed.size() ? placed.at(at - placedFrom).unicode()
                                                           : kPastEnd;
            else
                units[k] = kPastEnd;
        }
        const Match match = lookup(units);
        // Plain units need no bookkeeping here; the output loop copies whatever lies between two
        // hits.
        if (!match.length)
            continue;
        // A match never reaches into a placed picture beyond its first units, so the units it
        // covers all come from the text.
        const int covered = qMin(match.length, placedFrom - i);
        // Besides being the output for this hit, the markup becomes what the windows further left
        // see, so it must be set before the scan moves on. It starts with an opening angle
        // bracket, a unit that appears in no present key, so a match cannot run on into it unless
        // such a key is added.
        placed = cellClose + QLatin1String("<img src=\"") + imageDir + match.file
            + QLatin1String("\" />") + cellBreak;
        // The scan runs down, so hits holds the last picture of the text first, and the output
        // loop has to read it backwards.
        hits.append({i, covered, placed});
        if (covered < match.length && hits.size() > 1) {
            // The match swallowed the start of the picture placed before it.
            Hit &swallowed = hits[hits.size() - 2];
            // Drops the characters of the earlier markup that the match used up. A match of three
            // units with only one left before that picture has covered 1, so two characters are
            // cut from the front. The current hit was appended just above, hence the earlier one
            // is at size - 2.
            swallowed.piece = swallowed.piece.mid(match.length - covered);
        }
        // Moved only now, because the window and covered above still need the start of the
        // previous picture. The remaining units of the matched emoji lie to the right of i and
        // were visited already, so nothing has to be skipped.
        placedFrom = i;
    }

    QString out;
    // Only an estimate that saves reallocations. The cell markup is not counted in, and the string
    // simply grows when the estimate is too small.
    out.reserve(size + hits.size() * (imageDir.size() + 40));
    // The first unit of escaped that has not yet been copied or replaced. It rises from hit to hit
    // and does not pass the next position, so the lengths computed below are not negative.
    int from = 0;
    // Read from the back of the list to get the pictures in text order. For "a", D83D DE04 and "b"
    // the one hit has position 1 and length 2: one unit is copied, the picture follows, from
    // becomes 3 and the tail gives the last unit.
    for (int h = hits.size() - 1; h >= 0; --h) {
        const Hit &hit = hits.at(h);
        out.append(escaped.constData() + from, hit.position - from);
        out += hit.piece;
        from = hit.position + hit.length;
    }
    // The text after the last picture, which is the whole escaped text when there was no hit. When
    // an emoji ends the text, the length is zero and nothing is added.
    out.append(escaped.constData() + from, size - from);
    if (!inTableCell)
        return out;
    // Opens the first coloured cell and closes the last one; the cells between are opened and
    // closed by cellClose and cellBreak. A text that consists of one emoji therefore gives three
    // cells, the first and the last of them empty.
    return QLatin1String("<td valign=\"middle\" style=\"color:") + color + QLatin1String("\">")
        + out + QLatin1String("</td>");
}

// Splits the text into plain pieces and picture entries in reading order, without HTML escaping.
// The first entry is the plain text before the first emoji, even if it is empty, so a lone emoji
// gives an empty string and then its picture. Later pieces are included only if they hold more
// than white space. For a text without emoji the list has one entry, the text itself.
QStringList EmojiHelper::getInfoLists(const QString &text)
{
    fillMap();
    // An empty text still gives one entry, so the list is never empty and a caller can read its
    // first element in this case too.
    if (text.isEmpty())
        return QStringList(QString());
    // A picture entry is the marker, the full folder path and the file name in one string; a
    // caller cuts off the marker to get a path it can load.
    const QString imagePrefix = IMAGE_MARKER + resourceDir() + QLatin1String("/Emoji_files/");

    // The pending plain piece is always the stretch of text from `pendingFrom` to `pendingTo`.
    QStringList reversed;
    const ushort *data = text.utf16();
    const int size = text.size();
    int pendingFrom = size;
    int pendingTo = size;
    // Runs backwards and collects the entries in reverse. Take "a", D83D DE04, "b": at 3 and 2 the
    // pending piece grows to cover units 2 and 3, at 1 the emoji matches, gives back unit 2 and
    // leaves "b" as the piece, then the picture follows. The final append adds "a", and the
    // reversal puts the three in order.
    for (int i = size - 1; i >= 0; --i) {
        ushort units[4];
        for (int k = 0; k < 4; ++k)
            units[k] = i + k < size ? data[i + k] : kPastEnd;
        const Match match = lookup(units);
        if (!match.length) {
            // Without a match the unit counts as plain text for now. The low half of a surrogate
            // pair also arrives here, one step before its emoji is recognised, so the pending
            // piece can briefly hold units that belong to an emoji.
            pendingFrom = i;
            continue;
        }
        // The emoji's trailing units were collected into the pending piece before.
        if (match.length > 1 && pendingTo - pendingFrom >= match.length - 1)
            pendingFrom += match.length - 1;
        // A reference into text avoids a copy for pieces that turn out to be blank. The trimmed
        // form serves the test only: a piece such as " b " is kept with its blanks, while a single
        // blank between two emoji is dropped.
        const QStringRef pending = text.midRef(pendingFrom, pendingTo - pendingFrom);
        if (!pending.trimmed().isEmpty())
            reversed.append(pending.toString());
        // Added after the text that follows the picture, because the list is still in reverse
        // order at this point.
        reversed.append(imagePrefix + match.file);
        // Starts a new, empty piece that ends where the emoji begins. Both ends must move
        // together; a pendingTo left behind would bring the emoji and the text after it into the
        // next piece again.
        pendingFrom = pendingTo = i;
    }
    // Added without the blank test, unlike the other pieces, which is what guarantees a leading
    // text entry. If the text starts with an emoji, both ends are 0 and the entry is empty; blanks
    // before the first emoji are kept.
    reversed.append(text.mid(pendingFrom, pendingTo - pendingFrom));
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}
