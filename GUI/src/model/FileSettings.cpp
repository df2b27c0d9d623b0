/*
 * Resets the settings record's document information and carries its page-bound fields along when
 * pages are renumbered.
 */
#include "FileSettings.h"

#include "PageRetarget.h"

// The opening page, page count and page mode keep their values, as do passwords, permissions and
// compression choices.
void file_settings_t::clearInformation()
{
    title.clear();
    author.clear();
    subject.clear();
    keywords.clear();
    creator.clear();
    producer.clear();
    description.clear();
    category.clear();
    creation_date.clear();
    has_metadata = false;
    page_labels.clear();
}

void file_settings_t::followPages(const QVector<int>& newNumbers, int pageCount)
{
    const int opening = retargetedPage(open_page, newNumbers);
    open_page = opening >= 1 ? opening : 1;
    page_count = pageCount;
    page_labels = pageLabelsAfterRenumbering(page_labels, newNumbers, pageCount);
}
