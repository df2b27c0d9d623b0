#include "FileSettings.h"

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
