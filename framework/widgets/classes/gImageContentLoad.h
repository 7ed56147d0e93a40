#pragma once
// What the image widget and the mask widget share of loading: the chunks naming their content and
// the steps that take the named image or list, differing only in the image type and the texts.
#include <cstdint>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"

struct gImageContentTexts {
    const char* imag;
    const char* imls;
    const char* imlx;
    const char* imsh;
    const char* stim;
    const char* imageLoad;      // shared image neither pooled nor loadable
    const char* imageFailed;    // image not loadable
    const char* assignImage;
    const char* listFailed;
    const char* assignList;
    const char* changeIndex;
};

// Reads one content chunk into holder; other codes go to the coloured widget's parser.
[[nodiscard]] int32_t gReadImageContentChunk(CCoWidget* widget, uint32_t code, gCStream* block,
                                             CImWidget::CImWidgetDataHolder* holder, const gImageContentTexts& texts);

inline void gDeleteUnlessPooled(gCResourceObject* object)
{
    if (object && !object->GetShared()) delete object;
}

// Takes the image (through the application's image pool when shared) or the list the holder names.
// Pooled is the type a pooled image must have to be taken.
template <class Image, class Pooled, class List, class Widget>
[[nodiscard]] int32_t gLoadImageContent(Widget* widget, const CImWidget::CImWidgetDataHolder& holder, gCStream* file,
                                        const gImageContentTexts& texts)
{
    if (!holder.imageName.IsEmpty()) {
        Pooled* loaded = nullptr;
        bool owned = false;
        CAppBase* app = holder.shared ? CAppBase::Get() : nullptr;
        if (app) {
            loaded = dynamic_cast<Pooled*>(app->FindResourceByName(kPoolImages, holder.imageName));
            if (!loaded) {
                Image* fresh = Image::CreateByName(holder.imageName, file, nullptr);
                if (!fresh || app->AddResource(kPoolImages, fresh) != kResultSuccess) {
                    delete fresh;
                    gReportError(kResultResourceNotFound, texts.imageLoad);
                    return kResultResourceRead;
                }
                loaded = fresh;
            }
        } else {
            // Without an application there is no pool: the widget owns its copy.
            loaded = Image::CreateByName(holder.imageName, file, nullptr);
            owned = true;
            if (!loaded) {
                gReportError(kResultCreateFailed, texts.imageFailed);
                return kResultResourceRead;
            }
        }
        if (int32_t rc = widget->SetImage(loaded, 0, 0)) {
            gReportError(kResultCreateFailed, texts.assignImage);
            if (owned) delete loaded;
            return rc;
        }
        if (holder.sizeToImage) (void)widget->FitToImage(0);
        return kResultSuccess;
    }
    if (!holder.imageListName.IsEmpty()) {
        List* list = List::CreateByName(holder.imageListName, file, nullptr);
        if (!list) {
            gReportError(kResultCreateFailed, texts.listFailed);
            return kResultResourceRead;
        }
        if (int32_t rc = widget->SetImageList(list)) {
            gReportError(kResultCreateFailed, texts.assignList);
            gDeleteUnlessPooled(list);
            return rc;
        }
        if (int32_t rc = widget->SelectListImage(holder.listIndex, 0, 0)) {
            gReportError(kResultCreateFailed, texts.changeIndex);
            return rc;
        }
        if (holder.sizeToImage) (void)widget->FitToImage(0);
    }
    return kResultSuccess;
}
