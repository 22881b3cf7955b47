/*
 * Turns the facts of one list_step into a pair of sentences, English first and Czech second.
 * list_caption switches on the step's kind and either builds the pair in place or hands the step
 * to a helper, while list_note independently says which part of the step is derived and not
 * recorded. Both read only the step they are given and keep no state, so they may be called in any
 * order. list_page stores both results beside each step, and its side_by_side prints a text once
 * when the two programs' captions are equal, so a wording changed for one strategy alone splits a
 * shared caption in two.
 */
#include "pages/list_captions.h"

#include <string>

namespace {

using caption = page_caption;

// An item named for the page: its key and its offset, which tell equal keys
// apart.
std::string item_name(const list_step_item &item)
{
    return std::to_string(item.key) + " (" + offset_text(item.offset) + ")";
}

// Copies the new item's offset and key into a list_step_item so that item_name can format it: the
// new item then reads exactly like the items already in the list. Its other facts, such as whether
// the key is stored yet, play no part in the name.
std::string fresh_name(const list_step &s)
{
    list_step_item item;
    item.offset = s.fresh.offset;
    item.key = s.fresh.key;
    return item_name(item);
}

// The one place that chooses between the two recursive walks, so the captions for looking, and for
// returning, name the same function for a given step.
const char *walk_name(const list_step &s) { return s.rek2 ? "zarad_rek2" : "zarad_rek"; }

// What zarad_rek2 or zarad_rek sees at the item looked at, and where that
// sends the new item.
caption looks_caption(const list_step &s)
{
    const std::string key = std::to_string(s.key);
    const std::string name = walk_name(s);
    // Written from the item looked at towards the new key: with 20 being inserted, an item of 30
    // gives "30 > 20" and an item of 20 gives "20 ≤ 20". Equal keys therefore fall on the ≤ side.
    // The conclusion that follows comes from s.branch and not from this test, so the two must
    // agree: branch 0 belongs with ">".
    const std::string compared =
        std::to_string(s.named.key) + (s.named.key > s.key ? " > " : " ≤ ") + key;
    const std::string looks = name + " looks at " + item_name(s.named) + ": " + compared;
    const std::string sees = name + " se dívá na " + item_name(s.named) + ": " + compared;
    if (s.branch == 0)
        return {looks + ", so the new item goes in front of it.",
                sees + ", nový prvek tedy patří před něj."};
    if (s.branch == 1)
        return {looks + " and it is the last item, so the new item goes behind it.",
                sees + " a je poslední, nový prvek tedy patří za něj."};
    // Taken for any branch other than 0 and 1: the item is not greater than the new key and has a
    // link to follow.
    return {looks + ", so it goes on along the link.",
            sees + ", hledání tedy pokračuje po jeho ukazateli link."};
}

caption refused_caption(const list_step &s)
{
    const std::string key = std::to_string(s.key);
    if (s.kind == list_step_kind::refused_in_create)
        return {"create_item cannot allocate the item of " + key +
                    ": it returns 0, and so does zarad; the list stays as it was.",
                "create_item nemůže alokovat prvek " + key +
                    ": vrátí 0, a zarad také; seznam zůstane, jak byl."};
    // list_caption sends only the two refusal kinds here, so what remains is refused_in_zarad,
    // where the allocation precedes the walk and create_item has no part.
    return {"zarad cannot allocate the item of " + key +
                ", before any walk: it returns 0; the list stays as it was.",
            "zarad nemůže alokovat prvek " + key +
                ", ještě před průchodem: vrátí 0; seznam zůstane, jak byl."};
}

caption end_caption(const list_step &s)
{
    const std::string status = std::to_string(s.status);
    // The status alone decides whether "Chyba." is mentioned: main returns 1 after a refused
    // insertion and 0 after a full run.
    if (s.status == 0)
        return {"main returns " + status + ": the exit status is " + status + ".",
                "main vrací " + status + ": návratový kód je " + status + "."};
    return {"main has written \"Chyba.\" to standard error and returns " + status +
                ": the exit status is " + status + ".",
            "main vypsal „Chyba.“ na standardní chybový výstup a vrací " + status +
                ": návratový kód je " + status + "."};
}

caption released_caption(std::size_t count)
{
    if (count == 0) // every insertion refused: freeList(NULL)
        return {"freeList has released nothing: the list is empty.",
                "freeList nic neuvolnil: seznam je prázdný."};
    if (count == 1)
        return {"freeList has released the list's one item.",
                "freeList uvolnil jediný prvek seznamu."};
    // Czech takes one form for 2 to 4 and another from 5 on, for "all" as well as for the noun.
    // The form for one is left empty because a count of 1 has already returned above.
    return {"freeList has released all " + std::to_string(count) + " items.",
            std::string("freeList uvolnil ") + czech_form(count, "", "všechny ", "všech ") +
                czech_count(count, "prvek", "prvky", "prvků") + "."};
}

// zarad_rek2 returns its result, zarad_rek nothing.
caption rek_returned_caption(const list_step &s)
{
    const std::string name = walk_name(s);
    std::string value; // zarad_rek returns nothing
    // The value carries its own leading space, so an empty one leaves no gap: "zarad_rek2 returns
    // 1 to zarad." but "zarad_rek returns to zarad."
    if (s.rek2)
        value = s.fresh.refused ? " 0" : " 1";
    // Czech says what it returns and where it goes back apart: "vrátí 1 a vrací se do".
    const std::string back = s.rek2 ? name + " vrátí" + value + " a vrací se" : name + " se vrací";
    // A nested call goes back to another call of the walk, the outermost one to zarad.
    if (s.nested)
        return {name + " returns" + value + " to the call beneath it.",
                back + " do volání pod ním."};
    return {name + " returns" + value + " to zarad.", back + " do zarad."};
}

caption link_set_caption(const list_step &s)
{
    const std::string item = fresh_name(s);
    // A negative offset in named stands for no item, that is, a null link; named's key must not be
    // shown then. The created_link case of list_caption makes the same test.
    if (s.named.offset < 0)
        return {"item->link = nullptr: the new item " + item + " will be the last.",
                "item->link = nullptr: nový prvek " + item + " bude poslední."};
    return {
        "item->link = current: the new item " + item + " now links to " + item_name(s.named) + ".",
        "item->link = current: nový prvek " + item + " teď ukazuje na " + item_name(s.named) + "."};
}

// The store of zarad_rek2 or zarad_rek that links the new item in.
caption linked_by_rek_caption(const list_step &s)
{
    const std::string item = fresh_name(s);
    // The statement and its target are chosen separately: at_position tells which source statement
    // ran, stored tells what it changed. With at_position set and stored 0 the text begins
    // "*position = item: L now points to". The owner is named only when stored is not 0.
    const std::string statement = s.at_position ? "*position = item" : "current->link = item";
    const std::string en = s.stored == 0 ? "L" : "the link of " + item_name(s.owner);
    const std::string cs = s.stored == 0 ? "L" : "ukazatel link prvku " + item_name(s.owner);
    return {statement + ": " + en + " now points to " + item + ".",
            statement + ": " + cs + " teď ukazuje na " + item + "."};
}

} // namespace

page_caption list_caption(const list_step &s)
{
    // Both strings are made for every kind, also for those that use neither, so offset_text has to
    // accept the offset of a step that has no new item.
    const std::string key = std::to_string(s.key);
    const std::string at = offset_text(s.fresh.offset);
    switch (s.kind) {
    case list_step_kind::insertion:
        return {"main inserts " + key + ": zarad(&L, " + key + ").",
                "main vloží " + key + ": zarad(&L, " + key + ")."};
    case list_step_kind::created:
        // Through head, the allocation itself links the item in, before its key and link are
        // stored; links_of in list_page counts this step as a linking one for the same reason.
        // Otherwise the address goes to a local variable and a later step links the item.
        if (s.through_head)
            return {"create_item allocates the item of " + key + " at " + at +
                        ", and *item = … stores its address through head: L now points to it.",
                    "create_item alokuje prvek " + key + " na " + at +
                        " a *item = … uloží jeho adresu přes head: L teď ukazuje na něj."};
        return {"create_item allocates the item of " + key + " at " + at +
                    " and stores its address in zarad_rek2's item.",
                "create_item alokuje prvek " + key + " na " + at +
                    " a uloží jeho adresu do proměnné item funkce zarad_rek2."};
    case list_step_kind::created_key:
        return {"(*item)->key = key: the new item's key is " + key + ".",
                "(*item)->key = key: klíč nového prvku je " + key + "."};
    case list_step_kind::created_link:
        if (s.named.offset < 0)
            return {"(*item)->link = link: the new item's link is NULL.",
                    "(*item)->link = link: ukazatel link nového prvku je NULL."};
        return {"(*item)->link = link: the new item now links to " + item_name(s.named) + ".",
                "(*item)->link = link: nový prvek teď ukazuje na " + item_name(s.named) + "."};
    case list_step_kind::key_set:
        return {"item->key = key: the new item's key is " + key + ".",
                "item->key = key: klíč nového prvku je " + key + "."};
    case list_step_kind::allocated:
        return {"zarad allocates the item of " + key + " at " + at +
                    " before it looks at the list.",
                "zarad alokuje prvek " + key + " na " + at + " ještě předtím, než projde seznam."};
    case list_step_kind::refused_in_create:
    case list_step_kind::refused_in_zarad:
        return refused_caption(s);
    case list_step_kind::looks:
        return looks_caption(s);
    case list_step_kind::link_set:
        return link_set_caption(s);
    case list_step_kind::linked_by_zarad:
        return {"*head = item: L now points to " + fresh_name(s) + ".",
                "*head = item: L teď ukazuje na " + fresh_name(s) + "."};
    case list_step_kind::linked_by_rek:
        return linked_by_rek_caption(s);
    case list_step_kind::rek_returned:
        return rek_returned_caption(s);
    case list_step_kind::inserted:
        if (s.fresh.refused)
            return {"zarad returns 0.", "zarad vrací 0."};
        return {"zarad returns 1: " + key + " is in the list.",
                "zarad vrací 1: " + key + " je v seznamu."};
    case list_step_kind::listed:
        if (s.items.empty())
            return {"vypis(L): L is NULL, so it writes \"(prázdný)\".",
                    "vypis(L): L je NULL, a tak vypíše „(prázdný)“."};
        return {"vypis(L) writes the list on one line, each key in five characters.",
                "vypis(L) vypíše seznam na jeden řádek, každý klíč na pět znaků."};
    case list_step_kind::release:
        return {"main releases the list: freeList(L) frees the items from the head on.",
                "main uvolní seznam: freeList(L) uvolní prvky od začátku."};
    case list_step_kind::released:
        return released_caption(s.count);
    case list_step_kind::end:
        return end_caption(s);
    }
    // Every case above returns, so only a kind without a case gets here. Its caption is empty,
    // which side_by_side treats as a program with nothing to say. Leaving out a default label lets
    // the compiler warn when a new kind is not handled.
    return {};
}

page_caption list_note(const list_step &s)
{
    // The four kinds that store one field of the new item; key below tells the key's stores from
    // the link's.
    const bool field = s.kind == list_step_kind::created_key ||
                       s.kind == list_step_kind::created_link ||
                       s.kind == list_step_kind::key_set || s.kind == list_step_kind::link_set;
    const bool key = s.kind == list_step_kind::created_key || s.kind == list_step_kind::key_set;
    // Has to come before the tests by kind: a created_key, created_link or key_set step would
    // match those too, and their notes say that the recording shows the store, which is untrue
    // when unseen is set.
    if (field && s.unseen)
        return key ? caption{"Derived: the key already held this value, so the recording shows "
                             "no store.",
                             "Odvozeno: klíč už tuto hodnotu obsahoval, záznam proto žádný zápis "
                             "neukazuje."}
                   : caption{"Derived: the link already held this value, so the recording "
                             "shows no store.",
                             "Odvozeno: ukazatel link už tuto hodnotu obsahoval, záznam proto "
                             "žádný zápis neukazuje."};
    if (s.kind == list_step_kind::created_key || s.kind == list_step_kind::created_link)
        return {"Derived: the order of create_item's stores, from its statements; the recording "
                "shows them as it returns.",
                "Odvozeno: pořadí zápisů v create_item, z jeho příkazů; záznam je ukazuje, až "
                "když se vrací."};
    if (s.kind == list_step_kind::key_set)
        return {"Derived: when the key is stored, from zarad's statements; the recording shows "
                "the store at zarad's next call or return.",
                "Odvozeno: kdy se klíč uloží, z příkazů zarad; záznam ten zápis ukazuje až při "
                "dalším volání nebo návratu."};
    // Only the store into L gets this note; a created step that fills zarad_rek2's own variable
    // gets none.
    if (s.kind == list_step_kind::created && s.through_head)
        return {"Derived: L is stored here, by *item = …; the recording shows the store as "
                "create_item returns.",
                "Odvozeno: L se uloží zde, příkazem *item = …; záznam ten zápis ukazuje, až když "
                "se create_item vrací."};
    if (s.kind == list_step_kind::looks) {
        const std::string owner = std::to_string(s.owner.key);
        // Position 0 is the head pointer L itself; any other is the link field inside the owner.
        // With an owner of key 20 the text starts "&(→20)->link, the link of 20", followed by the
        // offset in brackets.
        const std::string en =
            s.position == 0 ? "&L" : "&(→" + owner + ")->link, the link of " + item_name(s.owner);
        const std::string cs =
            s.position == 0 ? "&L"
                            : "&(→" + owner + ")->link, ukazatel link prvku " + item_name(s.owner);
        return {"Derived: the position " + en +
                    ", and the comparison, from the list as it stands; the call is recorded.",
                "Odvozeno: pozice " + cs +
                    " a porovnání, z okamžitého stavu seznamu; volání je zaznamenáno."};
    }
    // Steps that need no explanation end here with an empty note, among them a link_set whose
    // store the recording does show.
    return {};
}
