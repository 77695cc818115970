package translate_test

import (
	"fmt"
	"log"
	"os"
	"path/filepath"
	"time"

	"zavrin.dev/translate"
)

// The numbers of two translation IDs of the test catalog (testdata/src), as the constants
// that zavrin generates give them: Main.Plain and Main.Count.
const (
	mainPlain translate.TransIndex = 0
	mainCount translate.TransIndex = 1
)

// exampleCopy copies the compiled test catalog into a new temporary directory.
func exampleCopy() string {
	dir, err := os.MkdirTemp("", "zavrin-example")
	if err != nil {
		log.Fatal(err)
	}
	entries, err := os.ReadDir("testdata/compiled")
	if err != nil {
		log.Fatal(err)
	}
	for _, e := range entries {
		data, err := os.ReadFile(filepath.Join("testdata/compiled", e.Name()))
		if err == nil {
			err = os.WriteFile(filepath.Join(dir, e.Name()), data, 0o644)
		}
		if err != nil {
			log.Fatal(err)
		}
	}
	return dir
}

func ExampleLoad() {
	catalog, err := translate.Load("testdata/compiled", "en")
	if err != nil {
		log.Fatal(err)
	}
	lang := catalog.Match("de-CH, fr;q=0.8")
	fmt.Println(lang.Identifier(), lang.Plural(mainCount, 3))
	// Output: de viele 3
}

// A damaged file of one language leaves that language out; the rest loads.
func ExampleLoadWith() {
	dir := exampleCopy()
	defer os.RemoveAll(dir)
	if err := os.WriteFile(filepath.Join(dir, "de.gtr"), []byte("GTR"), 0o644); err != nil {
		log.Fatal(err)
	}

	catalog, err := translate.LoadWith(dir, "en", translate.Options{Partial: true})
	if err != nil {
		log.Fatal(err) // the dictionary, the variables or the default language
	}
	for _, e := range catalog.LeftOut() {
		fmt.Printf("left out %s: %v\n", filepath.Base(e.File), e.Kind)
	}
	fmt.Println(catalog.Languages())
	at, _ := catalog.Language("de-AT")
	fmt.Println(at.Text(mainPlain), at.Plural(mainCount, 1), "from", at.Fallback().Identifier())
	// Output:
	// left out de.gtr: CorruptFile
	// [de-AT en fr]
	// Servus one from en
}

// A Reloader follows the directory that `zavrin -w` writes. Here a compiled file goes
// away, as when its language is deleted.
func ExampleWatch() {
	dir := exampleCopy()
	defer os.RemoveAll(dir)
	reloaded := make(chan *translate.Catalog, 1)
	reloader, err := translate.Watch(dir, "en", translate.WatchOptions{
		Interval: 10 * time.Millisecond, // the default is a second
		OnReload: func(c *translate.Catalog) { reloaded <- c },
		OnError:  func(err error) { log.Print(err) }, // the previous catalog stays in use
	})
	if err != nil {
		log.Fatal(err)
	}
	defer reloader.Close()
	// Each request takes the catalog once and renders from it.
	fmt.Println(reloader.Catalog().Languages(), reloader.Catalog().Match("de-AT").Text(mainPlain))

	if err := os.Remove(filepath.Join(dir, "de-AT.gtr")); err != nil {
		log.Fatal(err)
	}
	<-reloaded
	fmt.Println(reloader.Catalog().Languages(), reloader.Catalog().Match("de-AT").Text(mainPlain))
	// Output:
	// [de de-AT en fr] Servus
	// [de en fr] Hallo
}

// Translation IDs of the catalog of plural categories (testdata/plurals): Main.Files,
// Main.Distance and Main.Updated.
const (
	mainFiles    translate.TransIndex = 0
	mainDistance translate.TransIndex = 1
	mainUpdated  translate.TransIndex = 4
)

// Category keys (one, few, many, other) are chosen by the language's CLDR rules, for every
// count.
func ExampleLanguage_Plural_categories() {
	catalog, err := translate.Load("testdata/compiled-plurals", "en")
	if err != nil {
		log.Fatal(err)
	}
	ru, _ := catalog.Language("ru")
	for _, n := range []int64{1, 3, 5, 11, 21, 322, 511} {
		fmt.Println(ru.Plural(mainFiles, n))
	}
	// Output:
	// 1 файл
	// 3 файла
	// 5 файлов
	// 11 файлов
	// 21 файл
	// 322 файла
	// 511 файлов
}

// A decimal count takes CLDR's operands: 1.5 is "other" in English and Russian, "one" in
// French and "many" in Czech. The count shows the decimals given, in the language's signs.
func ExampleLanguage_PluralDecimal() {
	catalog, err := translate.Load("testdata/compiled-plurals", "en")
	if err != nil {
		log.Fatal(err)
	}
	for _, id := range []string{"en", "fr", "ru", "cs"} {
		lang, _ := catalog.Language(id)
		fmt.Println(lang.PluralDecimal(mainDistance, "1.5"), "/", lang.PluralFloat(mainDistance, 2, 1), "/",
			lang.Plural(mainDistance, 1))
	}
	// Output:
	// 1.5 kilometres / 2.0 kilometres / 1 kilometre
	// 1,5 kilomètre / 2,0 kilomètres / 1 kilomètre
	// 1,5 километра / 2,0 километра / 1 километр
	// 1,5 kilometru / 2,0 kilometru / 1 kilometr
}

// Month and day names and the AM/PM marks of a DateTime use are those of the language
// asked; the numbers stay ASCII digits.
func ExampleLanguage_Text_localizedDates() {
	catalog, err := translate.Load("testdata/compiled-plurals", "en")
	if err != nil {
		log.Fatal(err)
	}
	at := time.Date(2024, time.March, 5, 14, 7, 0, 0, time.UTC)
	for _, id := range []string{"en", "fr", "ru", "ja"} {
		lang, _ := catalog.Language(id)
		fmt.Println(lang.Text(mainUpdated, at))
	}
	// Output:
	// Updated Tuesday, March  5, 2024,  2:07 PM (Tue Mar  5 14:07:00 2024)
	// Mis à jour le mardi  5 mars 2024 à 14:07 (mar. mars)
	// Обновлено вторник,  5 марта 2024, 14:07 (вт мар.)
	// 更新 2024/03/05(火) 午後 2:07
}
