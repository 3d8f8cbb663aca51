/*
 * The tests check the fitter's message catalogue and the collector that gathers messages before
 * they are posted. Messages go into a collector, may be copied, combined or moved to another one,
 * and reach the captured output when post() is called. Copying leaves the source filled, while
 * splicing empties it.
 */
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "support/fitter/test_fitter.h"

using testing::ElementsAre;

namespace {

std::vector<MSG_LOCATION_TYPE> location_types(const MSG_POST& msg)
{
    std::vector<MSG_LOCATION_TYPE> types;
    for (const MSG_LOCATION& location : msg.get_locations())
        types.push_back(location.schema->get_location_type());
    return types;
}

TEST(Catalogue, LoadingRegistersEveryId)
{
    const std::vector<MSG_ID>& ids = MSG_ID_REGISTRAR::get_ids("FITCC");
    // Of the 183 ids 63 are errors and 58 warnings, which leaves 62 of other types. A message
    // added to or taken from the catalogue changes these figures.
    EXPECT_EQ(ids.size(), 183u);
    EXPECT_EQ(std::ranges::count(ids, MSG_POST_ERROR, &MSG_ID::type), 63);
    EXPECT_EQ(std::ranges::count(ids, MSG_POST_WARNING, &MSG_ID::type), 58);
    EXPECT_EQ(MSG_INDEX::get_default_index().get_post_type(171083), MSG_POST_INFO);
}

TEST(Catalogue, ASuppressedWarningPostsNothingButAnErrorAlwaysPosts)
{
    CAPTURED_MESSAGES messages;
    // Both ids are suppressed, yet only the warning stays silent.
    MSG_INDEX::get_default_index().set_suppressed(171048);
    MSG_INDEX::get_default_index().set_suppressed(171012);
    WFITCC_FITCC_TLR_GENERIC_TOAST.post("a", "core");
    EFITCC_FITCC_TYPE_OF_ATOM_LOCATION_ASSIGNED_MISMATCH_TLR.post("a", "core", "RAM", "X1_Y1");
    EXPECT_THAT(messages.numbers(), ElementsAre(171012));
    EXPECT_EQ(messages.text_of(171012), "Can't assign node \"a\" of type RAM in Tessel region core to location X1_Y1");
}

TEST(Collector, GivesEachAtomItsLocationsAndSharesTheListingOnes)
{
    TEST_FITTER fit;
    const CDB_ATOM_NODE* pad = fit.add_pad("p");
    const CDB_ATOM_NODE* lut = fit.add_lut("a");
    fit.compile.assign(ACF_LOCATION, "PIN_P1", "p");
    fit.compile.assign(ACF_LOCATION, "LAB_X2_Y2", "a");
    FITCC_MSGR msgr(fit.compile.facade());
    msgr.add_msg(EFITCC_FITCC_FAIL(), pad, lut);
    // The second atom may be null, and this one has no location assignment.
    msgr.add_msg(EFITCC_FITCC_FAIL(), fit.add_lut("plain"), nullptr, FITCC_MSGR::LOCATE_TO_FLED);
    msgr.post();

    constexpr auto ase = MSG_LOCATION_TYPE_ASE, name = MSG_LOCATION_TYPE_TEXT, plan = MSG_LOCATION_TYPE_FLP,
                   generic = MSG_LOCATION_TYPE_GEN;
    const MSG_POST& both = *fit.messages.all().at(0);
    // The first atom brings the pin, the shared entry, its name, two plan entries and the generic
    // entry. The second adds its name and two plan entries, since the shared ones already take its
    // objects.
    EXPECT_THAT(location_types(both),
                ElementsAre(MSG_LOCATION_TYPE_PPL, ase, name, plan, plan, generic, name, plan, plan));
    EXPECT_THAT(both.find_last_location(ase)->cast_to_ase()->get_inames(), ElementsAre("p", "a"));
    EXPECT_EQ(both.find_last_location(generic)->cast_to_gen()->get_objects().size(), 2u);
    EXPECT_THAT(location_types(*fit.messages.all().at(1)), ElementsAre(plan, name, plan, generic));
}

TEST(Collector, HandsMessagesOnInOrderAndDropsWhatIsLeft)
{
    CAPTURED_MESSAGES messages;
    // A bare nullptr would not say which constructor is meant, as a collector can also be made
    // from a facade.
    const FITCC_ENV* no_env = nullptr;
    FITCC_MSGR callers(no_env);
    {
        FITCC_MSGR scratch(no_env), dropped(no_env);
        scratch.add_msg(IFITCC_FITCC_TLR_INFO_CHANGED());
        scratch.add_msg(IFITCC_FITCC_TLR_INFO_FOUND());
        // The copies in this collector are never posted and vanish with the block.
        scratch.copy_to(&dropped);
        EXPECT_EQ(dropped.get_msg_count(), 2u);
        // The two messages become sub-messages of one error, so the splice below moves a single
        // entry.
        scratch.combine_msgs(EFITCC_FITCC_FAIL());
        callers.add_msg(IFITCC_FITCC_TLR_INFO_REMOVED());
        callers.splice(&scratch);
        EXPECT_TRUE(scratch.is_empty());
    }
    EXPECT_INTERNAL_ERROR(callers.splice(&callers), "FITCC", "&m_msg_list != &msgr->m_msg_list");
    callers.post();
    // The first post empties the collector, so this one adds nothing.
    callers.post();
    ASSERT_THAT(messages.numbers(), ElementsAre(171037, 171000));
    EXPECT_EQ(messages.all()[1]->get_sub_messages().at(1)->get_id(), 171036u);
}

} // namespace
